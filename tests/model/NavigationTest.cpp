// Previous and next image from the edges of the selection, and showing the
// selected images' files in the file manager.

#include "IntakeFixture.h"
#include "model/FileRevealer.h"

namespace sketchloom {
namespace {

using testing::IntakeFixture;

// Records each list of paths instead of showing them, so tests can check what reveal would open.
class RecordingRevealer final : public FileRevealer {
 public:
  void reveal(const QStringList& paths) override { calls.append(paths); }
  QList<QStringList> calls;
};

class NavigationTest : public IntakeFixture {
 protected:
  NavigationTest() { model.setFileRevealer(revealer); }

  // Unlike the shared fixture's open, this goes through insertItems and adds one "Add Images" undo
  // step; the images are 2×2 black with no file URL.
  void open(const QStringList& itemNames) {
    AppModel::ItemList list;
    for (const QString& name : itemNames) {
      QImage image(2, 2, QImage::Format_ARGB32);
      image.fill(Qt::black);
      list.push_back(AppModel::ItemPointer(
          TraceItem::create(image, name, std::nullopt, model.traceEngine(), limiter)));
    }
    model.insertItems(list, "Add Images");
  }

  void select(const QStringList& itemNames) {
    QSet<QUuid> set;
    // Names that are not open are skipped, so select({}) clears the selection.
    for (const AppModel::ItemPointer& item : model.items())
      if (itemNames.contains(item->name())) set.insert(item->id());
    model.setSelection(set);
  }

  std::shared_ptr<RecordingRevealer> revealer = std::make_shared<RecordingRevealer>();
};

// With no selection, previous goes to the last image and next to the first. Otherwise previous
// steps back from the first selected image and next steps on from the last, and at an edge the
// selection stays as it was. A and C together can step neither way.
TEST_F(NavigationTest, StepsFromTheEdgesOfTheSelection) {
  const struct {
    QStringList selected;
    bool canPrevious;
    QStringList afterPrevious;
    bool canNext;
    QStringList afterNext;
  } cases[] = {
      {{}, true, {"C"}, true, {"A"}},
      {{"A"}, false, {"A"}, true, {"B"}},
      {{"B"}, true, {"A"}, true, {"C"}},
      {{"C"}, true, {"B"}, false, {"C"}},
      {{"B", "C"}, true, {"A"}, false, {"B", "C"}},
      {{"A", "B"}, false, {"A", "B"}, true, {"C"}},
      {{"A", "C"}, false, {"A", "C"}, false, {"A", "C"}},
  };
  open({"A", "B", "C"});
  for (const auto& row : cases) {
    const std::string label = row.selected.join(",").toStdString();
    select(row.selected);
    EXPECT_EQ(model.canSelectPrevious(), row.canPrevious) << label;
    EXPECT_EQ(model.canSelectNext(), row.canNext) << label;
    model.selectPrevious();
    EXPECT_EQ(selectedNames(), row.afterPrevious) << label;
    // Reselect, since selectPrevious changed the selection.
    select(row.selected);
    model.selectNext();
    EXPECT_EQ(selectedNames(), row.afterNext) << label;
  }
  // Selection changes are not undoable.
  EXPECT_EQ(undo().stack().count(), 1);
}

TEST_F(NavigationTest, NothingToStepThrough) {
  EXPECT_FALSE(model.canSelectPrevious());
  EXPECT_FALSE(model.canSelectNext());
  model.selectNext();
  EXPECT_TRUE(model.selection().isEmpty());

  open({"A"});
  EXPECT_FALSE(model.canSelectPrevious());
  EXPECT_FALSE(model.canSelectNext());

  // A selection of images that are no longer open.
  model.setSelection({QUuid::createUuid()});
  // Ids with no open image give no edge to step from; the selection is kept (still one id) but
  // matches no item.
  EXPECT_FALSE(model.canSelectPrevious());
  EXPECT_FALSE(model.canSelectNext());
  model.selectPrevious();
  model.selectNext();
  EXPECT_EQ(model.selection().size(), 1);
  EXPECT_TRUE(model.selectedItems().empty());
}

TEST_F(NavigationTest, RevealShowsTheFilesOfTheSelectedImages) {
  addAndWait({writePNG("one.png"), writePNG("two.png"), writePNG("three.png")});
  // Pasted images have no file URL, unlike the three added from disk.
  open({"Pasted Image"});

  select({"Pasted Image"});
  model.revealSelectedInFinder();
  // A selection with no files makes no call at all rather than an empty one.
  EXPECT_TRUE(revealer->calls.isEmpty());

  // List order, pasted images left out.
  select({"three", "Pasted Image", "one"});
  model.revealSelectedInFinder();
  ASSERT_EQ(revealer->calls.size(), 1);
  EXPECT_EQ(revealer->calls[0], (QStringList{path("one.png"), path("three.png")}));

  model.setSelection({});
  model.revealSelectedInFinder();
  // An empty selection also makes no call.
  EXPECT_EQ(revealer->calls.size(), 1);
}

}  // namespace
}  // namespace sketchloom
