// Every road by which image files come in (drop, the image picker, files
// named on the command line, pasted file URLs, "Open Recent") ends here:
// which files count as images, how a folder is expanded, and one addition
// from the handed files to the new images in the list. The files are decoded
// on a pool, never on the GUI thread: decoding sixty pictures there froze the
// window for well over a second.

#include <algorithm>
#include <atomic>
#include <new>

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QScopedValueRollback>
#include <QThread>
#include <QThreadPool>

#include "export/FilePaths.h"
#include "model/AppModel.h"
#include "model/BackgroundPriority.h"
#include "model/GuiThread.h"
#include "model/ImageDecoder.h"
#include "model/ListFormatting.h"
#include "model/StandardTraceEngine.h"
#include "model/TraceItem.h"
#include "model/TraceWorkLimiter.h"

namespace sketchloom {

namespace {

// The extension of a file name: what follows its last dot, unless that dot
// starts the name (".png" is a hidden file without an extension).
QString pathExtension(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return QString();
  return fileName.mid(dot + 1);
}

// The image name of a file: its name without the extension.
QString deletingPathExtension(const QString& fileName) {
  const QString extension = pathExtension(fileName);
  if (extension.isEmpty()) return fileName;
  return fileName.left(fileName.size() - extension.size() - 1);
}

const QSet<QString>& readableExtensions() {
  // Asked for every file of every folder: built once per run.
  static const QSet<QString> extensions = [] {
    const QStringList suffixes = ImageDecoder::readableSuffixes();
    return QSet<QString>(suffixes.cbegin(), suffixes.cend());
  }();
  return extensions;
}

// File-manager order: case-insensitive, digits compared as numbers
// (a2 before a10), in the user's language. The C locale (no LANG, as on
// build machines) has no collation rules and ignores numeric mode, so it
// sorts as US English does.
QCollator fileNameCollator() {
  QLocale locale;
  if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
  QCollator collator(locale);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

QString pathOf(const QUrl& url) {
  const QString local = url.toLocalFile();
  return local.isEmpty() ? QString() : standardizedPath(local);
}

}  // namespace

QThreadPool& AppModel::intakePool() {
  // Decoding is mostly filling memory: beyond a few threads it only competes
  // with the traces for the same bandwidth.
  struct IntakePool : QThreadPool {
    IntakePool() { setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4)); }
  };
  static IntakePool pool;
  return pool;
}

std::shared_ptr<const TraceEngine> AppModel::traceEngine() const {
  return traceEngine_ ? traceEngine_ : StandardTraceEngine::shared();
}

void AppModel::setTraceEngine(std::shared_ptr<const TraceEngine> engine,
                              TraceWorkLimiter* limiter) {
  traceEngine_ = std::move(engine);
  traceLimiter_ = limiter;
}

bool AppModel::isSupportedImage(const QString& path) {
  const QString extension = pathExtension(lastPathComponent(path)).toLower();
  return !extension.isEmpty() && readableExtensions().contains(extension);
}

QList<QUrl> AppModel::imageURLs(const QUrl& url) {
  const QString path = url.toLocalFile();
  if (path.isEmpty()) return {};
  if (!QFileInfo(path).isDir()) {
    if (isSupportedImage(path)) return {url};
    return {};
  }

  // One level only, and by name alone: a subfolder called sub.png is handed
  // on as a file and reported when it cannot be read. Hidden entries are left
  // out; System lets FIFOs and broken links through, to be reported too.
  const QDir folder(path);
  QStringList names = folder.entryList(
      QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  names.removeIf([](const QString& name) { return !isSupportedImage(name); });

  const QCollator collator = fileNameCollator();
  std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
    const int order = collator.compare(a, b);
    // Names equal but for case: a fixed order all the same.
    return order != 0 ? order < 0 : a < b;
  });

  QList<QUrl> urls;
  urls.reserve(names.size());
  for (const QString& name : names) urls.append(QUrl::fromLocalFile(folder.filePath(name)));
  return urls;
}

// One call of addImages: its new candidates in order, each with its decoded
// image once the pool has answered. Lives on the GUI thread; the workers only
// receive a path and answer with a value.
struct AppModel::IntakeBatch {
  struct Candidate {
    QUrl url;
    QString path;
    std::optional<DecodedImage> decoded;
    bool tooLarge = false;  // not decoded for want of memory
  };
  std::vector<Candidate> candidates;
  std::size_t undecoded = 0;
  // Set when the list is cleared before the batch arrived: its decodes that
  // have not begun are skipped, and what comes back is thrown away.
  std::atomic<bool> dropped = false;
};

void AppModel::addImages(const QList<QUrl>& urls) {
  QList<QUrl> candidates;
  for (const QUrl& url : urls) candidates.append(imageURLs(url));

  // A file on its way in counts as open already: dropped twice in quick
  // succession, it is still added once.
  QSet<QString> knownPaths = pathsInFlight_;
  for (const ItemPointer& item : items_)
    if (item->url()) knownPaths.insert(pathOf(*item->url()));

  auto batch = std::make_shared<IntakeBatch>();
  for (const QUrl& candidate : candidates) {
    // Entered before decoding, so a file handed twice is decoded once and,
    // when unreadable, reported once.
    const QString path = pathOf(candidate);
    if (knownPaths.contains(path)) continue;
    knownPaths.insert(path);
    pathsInFlight_.insert(path);
    batch->candidates.push_back({candidate, path, std::nullopt});
  }
  batch->undecoded = batch->candidates.size();
  intakeBatches_.push_back(batch);

  for (std::size_t index = 0; index < batch->candidates.size(); ++index) {
    intakePool().start([file = batch->candidates[index].url.toLocalFile(), batch, index,
                        stop = intakeStop_.get_token(), self = QPointer<AppModel>(this)]() mutable {
      useBackgroundPriority();
      std::optional<DecodedImage> decoded;
      auto failure = ImageDecoder::Failure::unreadable;
      // An exception leaving a pool thread would end the whole program.
      try {
        if (!stop.stop_requested() && !batch->dropped && !file.isEmpty())
          decoded = ImageDecoder::decodeFile(file, &failure);
      } catch (const std::bad_alloc&) {
        decoded.reset();
        failure = ImageDecoder::Failure::tooLarge;
      }
      const bool tooLarge = !decoded && failure == ImageDecoder::Failure::tooLarge;
      postToGuiThread([self = std::move(self), batch = std::move(batch), index,
                       decoded = std::move(decoded), tooLarge]() mutable {
        if (self) self->takeDecodedImage(batch, index, std::move(decoded), tooLarge);
      });
    });
  }
  finishDecodedBatches();
}

void AppModel::takeDecodedImage(const std::shared_ptr<IntakeBatch>& batch, std::size_t index,
                                std::optional<DecodedImage> decoded, bool tooLarge) {
  if (batch->dropped) return;
  batch->candidates[index].decoded = std::move(decoded);
  batch->candidates[index].tooLarge = tooLarge;
  --batch->undecoded;
  finishDecodedBatches();
}

void AppModel::finishDecodedBatches() {
  // Finishing a batch announces the list, the selection and perhaps an
  // alert; a batch completed meanwhile by whatever those run waits for the
  // loop below, so batches still finish one after the other, in order.
  if (finishingBatches_) return;
  {
    const QScopedValueRollback<bool> finishing(finishingBatches_, true);
    while (!intakeBatches_.empty() && intakeBatches_.front()->undecoded == 0) {
      const std::shared_ptr<IntakeBatch> batch = std::move(intakeBatches_.front());
      intakeBatches_.pop_front();
      finishBatch(*batch);
    }
  }
  setIsAddingImages(!intakeBatches_.empty());
}

void AppModel::dropImagesInFlight() {
  // Before decoding moved off the GUI thread, images added before a clear
  // were in the list and went with it; a batch still on its way must not
  // arrive after the clear instead.
  for (const std::shared_ptr<IntakeBatch>& batch : intakeBatches_) {
    batch->dropped = true;
    for (const IntakeBatch::Candidate& candidate : batch->candidates)
      pathsInFlight_.remove(candidate.path);
  }
  intakeBatches_.clear();
  setIsAddingImages(false);
}

void AppModel::finishBatch(IntakeBatch& batch) {
  ItemList newItems;
  QStringList failedNames;
  QStringList tooLargeNames;
  for (IntakeBatch::Candidate& candidate : batch.candidates) {
    pathsInFlight_.remove(candidate.path);
    // The item only takes over what the worker decoded: no pixel is touched
    // here.
    const QString file = candidate.url.toLocalFile();
    if (candidate.decoded)
      newItems.push_back(std::make_shared<TraceItem>(
          std::move(*candidate.decoded), deletingPathExtension(lastPathComponent(file)),
          candidate.url, traceEngine(),
          traceLimiter_ ? *traceLimiter_ : TraceWorkLimiter::shared()));
    else
      (candidate.tooLarge ? tooLargeNames : failedNames).append(lastPathComponent(file));
    candidate.decoded.reset();
  }

  QStringList recentFiles;
  for (const ItemPointer& item : newItems) recentFiles.append(item->url()->toLocalFile());
  const QString actionName =
      newItems.size() == 1 ? QStringLiteral("Add Image") : QStringLiteral("Add Images");
  insertItems(std::move(newItems), actionName);

  recentImages_->add(recentFiles);

  // One alert for the whole addition: the files that are no readable image,
  // then those that are, but too large for the memory left.
  QStringList sentences;
  if (!failedNames.isEmpty())
    sentences.append(QStringLiteral("Couldn't read ") + joinedAsList(failedNames) +
                     QStringLiteral("."));
  if (!tooLargeNames.isEmpty()) {
    QStringList quoted;
    for (const QString& name : tooLargeNames)
      quoted.append(QStringLiteral("\u201c") + name + QStringLiteral("\u201d"));
    sentences.append(joinedAsList(quoted) +
                     (quoted.size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) +
                     QStringLiteral(" too large to trace with the memory available."));
  }
  if (!sentences.isEmpty()) setAlertMessage(sentences.join(u' '));
}

void AppModel::setIsAddingImages(bool adding) {
  if (isAddingImages_ == adding) return;
  isAddingImages_ = adding;
  emit isAddingImagesChanged();
}

void AppModel::openRecent(QString path, QByteArray bookmark) {
  for (const ItemPointer& item : items_) {
    if (item->url() && pathOf(*item->url()) == path) {
      setSelection({item->id()});
      return;
    }
  }
  const std::optional<QString> resolved = recentImages_->resolve(path, bookmark);
  if (!resolved) {
    setAlertMessage(QStringLiteral("\u201c") + lastPathComponent(path) +
                    QStringLiteral("\u201d can't be found. It may have been moved or deleted."));
    return;
  }
  addImages({QUrl::fromLocalFile(*resolved)});
}

}  // namespace sketchloom
