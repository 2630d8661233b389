// The detail view of one image, driven offscreen over a real model: the
// three comparisons and their controls, the captions, the placeholders while
// an image traces or after its trace failed, and the code popover.

#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "ModelFixture.h"
#include "SignalCounter.h"
#include "views/CodeView.h"
#include "views/DetailBottomBar.h"
#include "views/DetailView.h"
#include "views/DisplayedSVGText.h"
#include "views/OutputMenus.h"
#include "views/PreviewPane.h"
#include "views/StatusLine.h"

namespace sketchloom::testing {
namespace {

// Fixture that builds a DetailView over the fixture's model inside a bare QWidget column, with US
// English as the default locale so the expected captions, tooltips and byte sizes come out in one
// known form.
class DetailViewTest : public ModelFixture {
 protected:
  DetailViewTest() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
  // The view is destroyed first, while English is still the default, and then the default goes
  // back to the C locale for the tests that follow.
  ~DetailViewTest() override {
    view.reset();
    QLocale::setDefault(QLocale::c());
  }

  AppModel::ItemPointer makeFileItem(const QString& fileName, int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::blue);
    return AppModel::ItemPointer(TraceItem::create(
        image, QFileInfo(fileName).completeBaseName(),
        QUrl::fromLocalFile(QStringLiteral("/images/") + fileName), engine, limiter));
  }

  // Shows the item as the window does: selected, in a view of its own, in a
  // column that may become narrower than the view would like.
  DetailView& show(const AppModel::ItemPointer& item, QSize size = {1000, 640}) {
    // Opens the item only if the model lacks it, so showing the same item again does not open it a
    // second time.
    if (!model.containsItem(item->id())) open({item});
    select({item});
    // The old view is deleted before the new one is built, so one DetailView at a time lives under
    // the column.
    view.reset();
    view = std::make_unique<DetailView>(model, item, &column);
    // The column has no layout here, so the view is given the same size by hand.
    column.resize(size);
    view->resize(size);
    view->show();
    column.show();
    // EXPECT rather than ASSERT, because this helper returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&column));
    return *view;
  }

  // Looks a widget up by object name anywhere below the view; the type defaults to QWidget.
  template <class T = QWidget>
  T* find(const char* name) const {
    return view->findChild<T*>(QString::fromLatin1(name));
  }
  // False both for a missing widget and for a hidden one; isVisible also needs every ancestor
  // shown.
  bool shown(const char* name) const {
    QWidget* widget = find(name);
    return widget && widget->isVisible();
  }

  PreviewPane* pane(const char* name) const { return find<PreviewPane>(name); }

  // The captions of the panes on screen, title and subtitle.
  QStringList paneCaptions() const {
    // Order is fixed (original, traced, overlay, difference) and only visible panes count, so side
    // by side yields two entries and overlay or difference one.
    QStringList captions;
    for (const char* name : {"originalPane", "tracedPane", "overlayPane", "differencePane"}) {
      if (shown(name)) captions << pane(name)->title() + QLatin1Char('|') + pane(name)->subtitle();
    }
    return captions;
  }

  // 120 ms is the first step at which the displayed text starts rendering (119 does not, as
  // DisplayedSVGTextTest shows); then it waits for the background result.
  void renderText() {
    advance(120);
    ASSERT_TRUE(processEventsUntil([&] { return view->displayedSVG().currentSVG() != nullptr; }));
  }

  QWidget column;
  std::unique_ptr<DetailView> view;
};

// Each comparison mode switches which panes, captions and controls are visible, and the traced and
// overlay panes carry the displayed text's detail string.
TEST_F(DetailViewTest, EachComparisonModeShowsItsPanesAndControls) {
  const auto item = makeFileItem(QStringLiteral("logo.png"), 512, 256);
  traceAndWait(*item, model.traceOptions());
  show(item);
  renderText();
  // The traced caption's size comes from the rendered byte count, formatted as the view formats
  // it.
  const QString size = byteSizeText(view->displayedSVG().currentByteCount());

  EXPECT_EQ(paneCaptions(), (QStringList{QStringLiteral("Original|PNG \u00B7 512\u00D7256"),
                                         QStringLiteral("Traced|SVG \u00B7 ") + size}));
  // The opacity control belongs to the overlay mode only.
  EXPECT_FALSE(shown("overlayOpacity"));

  model.setCompareMode(CompareMode::overlay);
  EXPECT_EQ(paneCaptions(), QStringList{QStringLiteral("Overlay|SVG over original")});
  EXPECT_TRUE(shown("overlayOpacity"));
  EXPECT_EQ(pane("overlayPane")->detail(), view->displayedSVG().svgDetail());

  model.setCompareMode(CompareMode::difference);
  EXPECT_EQ(paneCaptions(),
            QStringList{QStringLiteral("Difference|Red marks pixels the SVG misses or adds")});
  EXPECT_FALSE(shown("overlayOpacity"));
  // The difference pane has no detail line.
  EXPECT_FALSE(pane("differencePane")->detail());

  // The accuracy badge on every pane but the original.
  model.setCompareMode(CompareMode::sideBySide);
  EXPECT_FALSE(pane("originalPane")->badge());
  EXPECT_TRUE(pane("tracedPane")->badge());
  EXPECT_EQ(pane("tracedPane")->detail(), view->displayedSVG().svgDetail());
  // Changing the mode neither zooms nor closes anything.
  EXPECT_EQ(model.viewport(), Viewport::fit());
}

TEST_F(DetailViewTest, CaptionsOfPastedAndExtensionlessImages) {
  struct Case {
    AppModel::ItemPointer item;
    QString windowTitle;
    QString original;
  };
  // Each case pairs an item with the title set on both view and column and the original pane's
  // subtitle; a name without an extension, like README, reads "Bitmap" just as the pasted image
  // does.
  const Case cases[] = {
      {makeItem(QStringLiteral("Pasted Image"), 64),
       QStringLiteral("Pasted Image \u2014 Pasted image"),
       QStringLiteral("Bitmap \u00B7 64\u00D74")},
      {makeFileItem(QStringLiteral("photo.jpeg"), 300, 200),
       QStringLiteral("photo \u2014 photo.jpeg"), QStringLiteral("JPEG \u00B7 300\u00D7200")},
      {makeFileItem(QStringLiteral("README"), 8, 8), QStringLiteral("README \u2014 README"),
       QStringLiteral("Bitmap \u00B7 8\u00D78")},
  };
  for (const Case& c : cases) {
    show(c.item);
    EXPECT_EQ(view->windowTitle(), c.windowTitle);
    // The column, standing in for the window, takes the same title as the view.
    EXPECT_EQ(column.windowTitle(), c.windowTitle);
    EXPECT_EQ(DetailView::originalSubtitle(*c.item), c.original);
  }
}

TEST_F(DetailViewTest, OverlayOpacitySliderFollowsAndWritesTheModel) {
  model.setCompareMode(CompareMode::overlay);
  const auto item = makeItem(QStringLiteral("a"));
  traceAndWait(*item, model.traceOptions());
  show(item);
  auto* slider = find<QSlider>("overlayOpacitySlider");
  ASSERT_TRUE(slider);

  // 0.255 shows as 25%, not 26%.
  const std::pair<double, const char*> helps[] = {{0.255, "SVG opacity: 25%"},
                                                  {0.6, "SVG opacity: 60%"},
                                                  {0, "SVG opacity: 0%"},
                                                  {1, "SVG opacity: 100%"}};
  for (const auto& [opacity, help] : helps) {
    // A fresh counter for each value, so one change per model write means the slider following the
    // model never writes back.
    SignalCounter changes(&model, &AppModel::overlayOpacityChanged);
    model.setOverlayOpacity(opacity);
    EXPECT_EQ(slider->toolTip(), QString::fromLatin1(help));
    // The handle sits at round(opacity × maximum); with a maximum of 100, 0.6 would give 60.
    EXPECT_EQ(slider->value(), int(std::lround(opacity * slider->maximum())));
    EXPECT_EQ(changes.count(), 1) << "following the model writes nothing back";
  }

  // The user's keys write the model.
  model.setOverlayOpacity(0.5);
  slider->setFocus();
  // End and Home jump to the slider's ends, giving exactly 1.0 and 0.0.
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_DOUBLE_EQ(model.overlayOpacity(), 1.0);
  QTest::keyClick(slider, Qt::Key_Home);
  EXPECT_DOUBLE_EQ(model.overlayOpacity(), 0.0);
  // A drag of the handle too.
  const QPoint middle = slider->rect().center();
  // Pressing near the left edge and releasing at the centre drags the handle; only "above zero" is
  // checked, as the exact value depends on the handle's geometry.
  QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(2, middle.y()));
  QTest::mouseMove(slider, middle);
  QTest::mouseRelease(slider, Qt::LeftButton, {}, middle);
  EXPECT_GT(model.overlayOpacity(), 0.0);
}

TEST_F(DetailViewTest, PlaceholdersBeforeTheFirstResultAndSpinnerWhileTracingAgain) {
  // Holds traces at the gate so the item stays tracing while the view is built.
  engine->traceGate.latch();
  const auto item = makeItem(QStringLiteral("a"));
  item->trace(model.traceOptions(), true);
  show(item);
  // Before any result: progress and its label in place of the trace, no actions and no size strip.
  EXPECT_TRUE(shown("tracedProgress"));
  EXPECT_FALSE(shown("retraceSpinner"));
  EXPECT_TRUE(shown("tracingLabel"));
  EXPECT_FALSE(shown("actions"));
  EXPECT_FALSE(shown("sizeStripRow"));

  engine->traceGate.release(0);
  ASSERT_TRUE(processEventsUntil([&] { return !item->isTracing(); }));
  EXPECT_FALSE(shown("tracedProgress"));
  EXPECT_FALSE(shown("tracingLabel"));
  EXPECT_TRUE(shown("actions"));
  EXPECT_TRUE(shown("sizeStripRow"));

  // A second trace while a result exists shows only the corner spinner; the old result and its
  // actions stay.
  item->trace(withThreshold(0.3), true);
  EXPECT_TRUE(shown("retraceSpinner"));
  EXPECT_TRUE(shown("actions")) << "the previous result stays usable";
  EXPECT_FALSE(shown("tracedProgress"));
  // In the top trailing corner of the comparison, inside its padding.
  QWidget* area = find("compareArea");
  const QRect spinner = find("retraceSpinner")->geometry();
  // The spinner's top is at 54 and its right edge 32 pixels from the area's; right() is inclusive,
  // hence the minus one.
  EXPECT_EQ(spinner.top(), 20 + 34);
  EXPECT_EQ(area->width() - spinner.right() - 1, 20 + 12);

  engine->traceGate.release(1);
  ASSERT_TRUE(processEventsUntil([&] { return !item->isTracing(); }));
  EXPECT_FALSE(shown("retraceSpinner"));

  // The model's flag hides the size strip even with a result.
  model.setShowSizeStrip(false);
  EXPECT_FALSE(shown("sizeStripRow"));
}

TEST_F(DetailViewTest, AFailedTraceShowsItsReasonInPlaceOfTheTrace) {
  const auto item = makeItem(QStringLiteral("huge"));
  show(item);
  const QString reason =
      QStringLiteral("The image is too large to trace with the memory available.");
  // A failure reason replaces both the progress and the tracing label.
  item->setFailureReason(reason);
  EXPECT_TRUE(shown("traceFailure"));
  EXPECT_EQ(find<QLabel>("traceFailureReason")->text(), reason);
  EXPECT_FALSE(shown("tracedProgress"));
  EXPECT_FALSE(shown("tracingLabel")) << "nothing is tracing";

  // Clearing the reason brings back the progress placeholder, since the item still has no result.
  item->setFailureReason(std::nullopt);
  EXPECT_FALSE(shown("traceFailure"));
  EXPECT_TRUE(shown("tracedProgress"));
}

TEST_F(DetailViewTest, StatusMessageOnOneLine) {
  const auto item = makeItem(QStringLiteral("a"));
  traceAndWait(*item, model.traceOptions());
  show(item, {700, 500});
  // No message, no status line.
  EXPECT_FALSE(shown("statusLine"));
  auto* status = find<StatusLine>("statusLine");
  auto* actions = find("actions");
  const QString message = QStringLiteral("Copied SVG");
  model.setStatusMessage(message);
  afterLayout();
  ASSERT_TRUE(status->isVisible());
  EXPECT_EQ(status->message(), message);

  // Whole wherever the bar has the room, cut only where it has none left:
  // the actions then follow the message at the bar's spacing. Widths from the
  // bar's ideal down to its least, whatever the font makes of them.
  const int ideal = view->bottomBar().sizeHint().width();
  const int least = view->bottomBar().minimumSizeHint().width();
  ASSERT_LT(least, ideal);
  // Steps of 9 pixels from the ideal width down, which need not land on the least width exactly.
  for (int width = ideal; width >= least; width -= 9) {
    view->resize(width, 500);
    afterLayout();
    // Where the message has no room at all, the action labels must already have given way to
    // icons.
    if (!status->isVisible()) {
      EXPECT_FALSE(view->actionsShowLabels()) << width << ": the labels go first";
      continue;
    }
    EXPECT_LE(status->height(), status->sizeHint().height()) << width << ": one line";
    EXPECT_GE(actions->width(), actions->sizeHint().width()) << width << ": never squeezed";
    // Whole text when the line gets its preferred width, otherwise elided with a trailing
    // ellipsis.
    if (status->width() >= status->sizeHint().width()) {
      EXPECT_EQ(status->shownText(), message) << width;
    } else {
      EXPECT_TRUE(status->shownText().endsWith(QChar(0x2026))) << width;
      // Truncated means the bar is full: the actions start exactly 12 pixels after the message,
      // e.g. message right 399, actions at 412.
      EXPECT_EQ(actions->x() - status->geometry().right() - 1, 12) << width << ": no room left";
    }
  }
  view->resize(ideal, 500);
  afterLayout();
  EXPECT_EQ(status->shownText(), message) << "room for every control";

  // More than fits at any width, with a newline: the shown text must be elided and kept to one
  // line.
  const QString longMessage =
      QStringLiteral("Exported 12 files into a folder with a very long name ") +
      QString(200, QLatin1Char('x')) + QStringLiteral("\nand a second line");
  model.setStatusMessage(longMessage);
  afterLayout();
  EXPECT_TRUE(status->shownText().endsWith(QChar(0x2026)));
  EXPECT_FALSE(status->shownText().contains(QLatin1Char('\n')));
  EXPECT_LE(status->height(), status->sizeHint().height());
  EXPECT_TRUE(shown("actions"));
  // The 12-pixel spacing to the actions holds as a minimum.
  EXPECT_LE(status->geometry().right() + 12, actions->x());

  model.setStatusMessage(std::nullopt);
  EXPECT_FALSE(shown("statusLine"));
}

TEST_F(DetailViewTest, NarrowWindowsShowTheActionsAsIcons) {
  const auto item = makeItem(QStringLiteral("a"));
  traceAndWait(*item, model.traceOptions());
  show(item, {1100, 600});
  EXPECT_TRUE(view->actionsShowLabels());
  auto* viewCode = find<QToolButton>("viewCodeButton");
  EXPECT_EQ(viewCode->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

  // At 300 pixels every action control drops to its icon.
  view->resize(300, 600);
  EXPECT_FALSE(view->actionsShowLabels());
  EXPECT_EQ(viewCode->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_TRUE(view->findChild<CopyMenu*>()->isIconOnly());
  EXPECT_TRUE(view->findChild<ExportMenu*>()->isIconOnly());
  EXPECT_TRUE(view->findChild<DragOutChip*>()->isIconOnly());

  // Widening again brings the labels back, so the style follows the width both ways.
  view->resize(1100, 600);
  EXPECT_TRUE(view->actionsShowLabels());
}

TEST_F(DetailViewTest, ViewCodeOpensThePopoverWithTheDisplayedText) {
  const auto item = makeItem(QStringLiteral("a"));
  traceAndWait(*item, model.traceOptions());
  show(item);
  auto* viewCode = find<QToolButton>("viewCodeButton");
  // The button stays disabled until a text has rendered.
  EXPECT_FALSE(viewCode->isEnabled()) << "no text yet";
  EXPECT_EQ(viewCode->toolTip(), QStringLiteral("View the SVG code (Ctrl+Alt+U)"));

  renderText();
  ASSERT_TRUE(viewCode->isEnabled());
  // A click sets the model's shared flag and builds the popover, which shows exactly the displayed
  // text.
  QTest::mouseClick(viewCode, Qt::LeftButton);
  EXPECT_TRUE(model.showingCode());
  ASSERT_TRUE(view->codePopover());
  auto* code = view->codePopover()->findChild<CodeView*>();
  ASSERT_TRUE(code && code->isVisible());
  EXPECT_EQ(code->toPlainText(), *view->displayedSVG().currentSVG());

  // Escape, like a click elsewhere, closes it and clears the flag.
  QTest::keyClick(view->codePopover(), Qt::Key_Escape);
  // Once closed, the view no longer holds a popover.
  EXPECT_FALSE(view->codePopover());
  EXPECT_FALSE(model.showingCode());
}

TEST_F(DetailViewTest, ThePopoverOpenedFromTheMenuWaitsForTheText) {
  const auto item = makeItem(QStringLiteral("a"));
  traceAndWait(*item, model.traceOptions());
  show(item);
  // The menu command toggles the shared flag while the button is disabled.
  model.setShowingCode(true);
  ASSERT_TRUE(view->codePopover());
  EXPECT_TRUE(
      view->codePopover()->findChild<QWidget*>(QStringLiteral("codeProgress"))->isVisible());
  EXPECT_FALSE(view->codePopover()->findChild<CodeView*>()->isVisible());

  renderText();
  // The code view only becomes visible once the text is in.
  auto* code = view->codePopover()->findChild<CodeView*>();
  EXPECT_TRUE(code->isVisible());
  EXPECT_EQ(code->toPlainText(), *view->displayedSVG().currentSVG());

  // An output change hides the old text at once, until its own arrives.
  OutputOptions options;
  options.decimals = 0;
  // A new decimal count hides the current text at once: progress in the popover and the button
  // disabled again.
  model.setOutputOptions(options);
  EXPECT_TRUE(
      view->codePopover()->findChild<QWidget*>(QStringLiteral("codeProgress"))->isVisible());
  EXPECT_FALSE(find<QToolButton>("viewCodeButton")->isEnabled());
  renderText();
  // The same code view receives the new text, so the popover is kept across the change.
  EXPECT_EQ(code->toPlainText(), *view->displayedSVG().currentSVG());

  // Clearing the flag closes the popover.
  model.setShowingCode(false);
  EXPECT_FALSE(view->codePopover());
}

}  // namespace
}  // namespace sketchloom::testing
