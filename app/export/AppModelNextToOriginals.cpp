// Saving next to the originals: the images are grouped by the folder that
// holds their source file, each folder's access is settled (asking the user
// once for a folder no grant covers), and the batch writer writes one folder
// after another. The outcome is at most one alert and a success status that
// clears itself.

#include <algorithm>
#include <chrono>
#include <memory>

#include "export/ExportBatchWriter.h"
#include "export/FilePaths.h"
#include "model/AppModel.h"
#include "model/ListFormatting.h"
#include "model/TraceItem.h"

namespace sketchloom {

namespace {

using namespace std::chrono_literals;

const QString saving = QStringLiteral("Saving\u2026");

// Plain text order: Unicode scalars, canonically equivalent texts equal, no
// case folding (so "/A" comes before "/B" before "/a").
bool pathPrecedes(const QString& a, const QString& b) {
  return a.normalized(QString::NormalizationForm_C).toUcs4() <
         b.normalized(QString::NormalizationForm_C).toUcs4();
}

// One granted folder of a run: where the files go, and what goes there.
struct FolderJob {
  QString folder;
  std::vector<ExportSnapshot> snapshots;
};

// A run of folder jobs after the prompts, written strictly one folder after
// another; a folder batch from the picker may come between two folders.
struct SaveRun {
  ExportFormat format;
  std::vector<FolderJob> jobs;
  QStringList refusedFolders;
  int stillTracing = 0;
  std::size_t next = 0;
  int filesSaved = 0;
  std::optional<QString> firstFailure;
};

void finish(AppModel& model, const SaveRun& run) {
  if (model.statusMessage() == saving) model.setStatusMessage(std::nullopt);

  if (run.firstFailure) {
    model.setAlertMessage(run.firstFailure);
  } else if (!run.refusedFolders.isEmpty()) {
    model.setAlertMessage(
        QStringLiteral("Sketchloom wasn't allowed to save in ") + joinedAsList(run.refusedFolders) +
        QStringLiteral(". Choose the folder that contains the originals when asked, or turn off "
                       "\u201CSave next to originals\u201D in Settings."));
  } else if (run.stillTracing >= 1) {
    model.setAlertMessage(QStringLiteral("%1 of the images are still tracing and weren't saved.")
                              .arg(run.stillTracing));
  }

  if (run.filesSaved >= 1) {
    const QString saved =
        run.filesSaved == 1
            ? QStringLiteral("Saved next to the original")
            : QStringLiteral("Saved %1 files next to their originals").arg(run.filesSaved);
    model.setStatusMessage(saved);
    model.clearStatusLater(saved);
  }
}

void runNextJob(AppModel& model, const std::shared_ptr<SaveRun>& run) {
  if (run->next == run->jobs.size()) {
    finish(model, *run);
    return;
  }
  FolderJob& job = run->jobs[run->next++];
  ExportBatchWriter::shared().write(std::move(job.snapshots), run->format, job.folder, &model,
                                    [&model, run](ExportBatchWriter::Outcome outcome) {
                                      run->filesSaved += outcome.written;
                                      // A failure in one folder leaves the others to be written.
                                      if (outcome.failure && !run->firstFailure)
                                        run->firstFailure = outcome.failure;
                                      runNextJob(model, run);
                                    });
}

}  // namespace

std::vector<AppModel::FolderGroup> AppModel::groupedByFolder(const ItemList& items) {
  std::vector<FolderGroup> groups;
  for (const ItemPointer& item : items) {
    if (!item->url()) continue;
    const QString folder = deletingLastPathComponent(item->url()->toLocalFile());
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const FolderGroup& g) { return g.folder == folder; });
    if (group == groups.end()) group = groups.insert(groups.end(), FolderGroup{folder, {}});
    group->items.push_back(item);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const FolderGroup& a, const FolderGroup& b) {
    return pathPrecedes(a.folder, b.folder);
  });
  return groups;
}

void AppModel::exportNextToOriginals(const ItemList& items, ExportFormat format) {
  auto run = std::make_shared<SaveRun>();
  run->format = format;

  // The prompts come now, inside the request, before anything is written; a
  // folder's snapshots are taken right after its access is settled.
  for (const FolderGroup& group : groupedByFolder(items)) {
    std::optional<QString> access = folderAccess().resolvedFolder(group.folder);
    if (!access) access = folderAccess().askForAccess(group.folder);
    if (!access) {
      run->refusedFolders.append(lastPathComponent(group.folder));
      continue;
    }
    // The grant may be an ancestor; the files still go beside the originals.
    FolderJob job{group.folder, {}};
    for (const ItemPointer& item : group.items) {
      if (std::optional<ExportSnapshot> snapshot = exportSnapshot(*item))
        job.snapshots.push_back(std::move(*snapshot));
      else
        ++run->stillTracing;
    }
    run->jobs.push_back(std::move(job));
  }

  if (run->jobs.empty() && run->refusedFolders.isEmpty() && run->stillTracing == 0) return;

  setStatusMessage(saving);
  QMetaObject::invokeMethod(
      this, [this, run] { runNextJob(*this, run); }, Qt::QueuedConnection);
}

void AppModel::clearStatusLater(const QString& text) {
  // Nothing cancels a clear; the model keeps its handle until it has run, and
  // dropping the model drops the clear with it.
  std::erase_if(statusClears_, [](const auto& call) { return !call->isPending(); });
  // Texts are compared, not runs: an equal text set again by a later save is
  // cleared by this earlier timer.
  statusClears_.push_back(scheduler().schedule(3s, [this, text] {
    if (statusMessage() == text) setStatusMessage(std::nullopt);
  }));
}

}  // namespace sketchloom
