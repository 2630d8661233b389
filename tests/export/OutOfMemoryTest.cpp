// Background work that runs out of memory ends the way its road ends on any
// failure. An exception leaving a pool thread would end the whole program.

#include <functional>
#include <memory>

#include <QMimeData>

#include "ExportFixture.h"
#include "RenderWithoutMemory.h"
#include "export/DragFolder.h"
#include "export/Pasteboard.h"

namespace sketchloom {
namespace {

using namespace testing;

class CountingPasteboard final : public Pasteboard {
 public:
  long long changeCount() const override { return writes; }
  void setContents(std::unique_ptr<QMimeData>) override { ++writes; }
  long long writes = 0;
};

class OutOfMemoryTest : public ExportTest {
 protected:
  OutOfMemoryTest() { model.setDragFolder(dragFolder); }
  DragFolder dragFolder{folder("cache/Drag")};
};

TEST_F(OutOfMemoryTest, ARenderThatDoesNotFitEndsAsItsRoadEndsOnFailure) {
  if (!addressSpaceLimitsWork) GTEST_SKIP() << "address-space limits need no sanitizer";
  const FreshChildMalloc freshChild;
  const std::size_t before = addressSpaceInUse();
  const AppModel::ItemPointer item = open("big");
  item->setResult(manySquares());
  // What one copy of the result takes. Rendering it takes another and the
  // text; the GUI thread hands the work a copy of its own first, except to
  // the batch, whose snapshots are taken here.
  const std::size_t copy = addressSpaceInUse() - before;
  const QString batchFolder = folder("batch");
  std::vector<ExportSnapshot> snapshots;
  snapshots.push_back({*item->result(), {}, {}, "big"});

  const struct Case {
    const char* road;
    double copies;              // of the result the address space may grow by
    std::function<bool()> run;  // true when it ended as it should
  } cases[] = {
      {"the save dialog's single file: the save failure's alert", 1.5,
       [&] {
         model.exportItems({item}, ExportFormat::svg);
         drainBackgroundPool();
         return alert() == "Couldn't save big.svg: Cannot allocate memory" && status().isEmpty() &&
                !model.exportDocument();
       }},
      {"a copy: nothing on the pasteboard, no message", 1.5,
       [&] {
         CountingPasteboard board;
         model.copy(*item, ExportFormat::svg, board);
         drainBackgroundPool();
         return board.writes == 0 && !model.alertMessage();
       }},
      {"a drag-out file prepared ahead: none, no message", 1.5,
       [&] {
         bool done = false;
         model.prepareDragFile(*item, model.dragPreparationKey(*item), [&] { done = true; });
         drainBackgroundPool();
         return done && !item->preparedDrag().isValid() && !model.alertMessage();
       }},
      {"a folder batch: the save failure, nothing written", 0.5,
       [&] {
         const auto outcome =
             ExportBatchWriter::writeBatch(snapshots, ExportFormat::svg, batchFolder, 1);
         return outcome.written == 0 &&
                outcome.failure == "Couldn't save big.svg: Cannot allocate memory" &&
                QDir(batchFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
       }},
  };
  for (const Case& c : cases)
    EXPECT_EXIT(
        {
          leaveLittleMemory(std::size_t(double(copy) * c.copies));
          ::_exit(c.run() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.road;
}

}  // namespace
}  // namespace sketchloom
