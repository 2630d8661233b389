#pragma once

// The one writer of folder batches, for a folder the user picked and for
// saving next to the originals. Batches run on a single worker thread, one
// after another in the order they were handed in, so two batches never write
// at the same time and a later one numbers its files around the earlier one's.

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QThreadPool>

#include "export/ExportSnapshot.h"
#include "sketchloom/ExportFormat.h"

namespace sketchloom {

class ExportBatchWriter {
 public:
  struct Outcome {
    int written = 0;                 // files written, in snapshot order
    std::optional<QString> failure;  // "Couldn't save NAME: ERROR"; absent when all were written
  };

  // The application's writer, made on first use.
  static ExportBatchWriter& shared();

  ExportBatchWriter();
  // Waits for the batches already handed in.
  ~ExportBatchWriter();

  // Writes the batch on the writer's thread after every batch handed in
  // before it, then hands the outcome to `done` on `context`'s thread. The
  // outcome is dropped when `context` is gone by then.
  void write(std::vector<ExportSnapshot> snapshots, ExportFormat format, QString folder,
             QObject* context, std::function<void(Outcome)> done);

  // Blocks until every batch handed in so far is written.
  void waitForDone();

  // One batch, from the calling thread: each snapshot edited, framed, rendered
  // and written under the first free name, never replacing anything. Stops at
  // the first file that cannot be written; the files before it stay. Up to
  // `threads` files (by default one per CPU, at most 8) are rendered at once;
  // names, files and outcome are those of writing them one after the other.
  static Outcome writeBatch(const std::vector<ExportSnapshot>& snapshots, ExportFormat format,
                            const QString& folder);
  static Outcome writeBatch(const std::vector<ExportSnapshot>& snapshots, ExportFormat format,
                            const QString& folder, unsigned threads);

 private:
  QThreadPool pool_;
};

}  // namespace sketchloom
