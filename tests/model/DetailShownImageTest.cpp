// The zoom and the code popover belong to the image shown: they reset
// whenever another image becomes the single selected one, however the window
// got there (directly, through the grid, or with nothing shown in between),
// and stay when the same image comes back or anything else changes.

#include <gtest/gtest.h>

#include "ModelFixture.h"

namespace sketchloom::testing {
namespace {

class DetailShownImageTest : public ModelFixture {
 protected:
  DetailShownImageTest() {
    a = makeItem(QStringLiteral("a"));
    b = makeItem(QStringLiteral("b"));
    c = makeItem(QStringLiteral("c"));
    open({a, b, c});
  }

  void zoomAndOpenCode() {
    model.setViewport(Viewport{4, {10, -5}});
    model.setShowingCode(true);
  }
  bool wasReset() const { return model.viewport() == Viewport::fit() && !model.showingCode(); }
  bool wasKept() const { return model.viewport() == Viewport{4, {10, -5}} && model.showingCode(); }

  AppModel::ItemPointer a, b, c;
};

TEST_F(DetailShownImageTest, AnotherImageResetsTheZoomAndTheCodePopover) {
  struct Step {
    const char* what;
    std::function<void()> change;
    bool resets;
  };
  const std::vector<Step> steps{
      {"another image from the list", [&] { select({b}); }, true},
      {"the next image", [&] { model.selectNext(); }, true},
      {"the previous image", [&] { model.selectPrevious(); }, true},
      {"a grid with the shown image",
       [&] {
         select({b, c});
       },
       false},
      {"the same image out of the grid", [&] { select({b}); }, false},
      {"a grid",
       [&] {
         select({a, b});
       },
       false},
      {"another image out of the grid", [&] { select({a}); }, true},
      {"nothing selected", [&] { select({}); }, false},
      {"the same image after nothing", [&] { select({a}); }, false},
      {"nothing, then another image",
       [&] {
         select({});
         select({c});
       },
       true},
      {"a view option", [&] { model.setCompareMode(CompareMode::difference); }, false},
      {"an image added unselected", [&] { open({makeItem(QStringLiteral("d"))}); }, false},
  };
  select({a});
  for (const Step& step : steps) {
    zoomAndOpenCode();
    step.change();
    if (step.resets) {
      EXPECT_TRUE(wasReset()) << step.what;
    } else {
      EXPECT_TRUE(wasKept()) << step.what;
    }
  }
}

TEST_F(DetailShownImageTest, RemovingTheShownImageShowsTheNextOneFitted) {
  select({b});
  zoomAndOpenCode();
  model.removeItems({b->id()}, QStringLiteral("Remove"), QSet<QUuid>{c->id()});
  EXPECT_TRUE(wasReset());
}

}  // namespace
}  // namespace sketchloom::testing
