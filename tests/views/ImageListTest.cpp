/*
 * Tests for the sidebar's image list on a live SidebarView. The fixture shows the sidebar on the
 * model and maps items to list indexes, row centres and the style options the row delegate paints
 * with. The tests cover each row's state, subtitle, badges, tooltips and accessible text, and
 * check that selection flows between list and model without extra signals. They also cover the
 * context menu's titles and targets, removal by key and Clear, the footer count, drag data for
 * prepared and unprepared files, cleanup when an image is removed mid-preparation, and thumbnails
 * made only for rows painted on screen.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "ImageListFixture.h"
#include "SignalCounter.h"
#include "views/DragPreparer.h"
#include "views/ImageListModel.h"
#include "views/SidebarRow.h"
#include "views/SidebarView.h"
#include "views/ThumbnailCache.h"

using namespace sketchloom;
using namespace sketchloom::testing;

namespace {

// Traces like the fake engine but reports the score and mismatch it is given.
class ScoredEngine final : public TraceEngine {
 public:
  // Every trace and every measurement reports this fixed score and mismatch flag, whatever the
  // image is.
  ScoredEngine(double score, bool mismatch) : score_(score), mismatch_(mismatch) {}
  std::optional<TraceOutcome> trace(const ImageBitmap& bitmap, const TraceOptions& options,
                                    const CancelToken&) const override {
    // The shapes come from FakeTraceEngine::resultFor. Only the accuracy part of the outcome is
    // replaced.
    TraceOutcome outcome{FakeTraceEngine::resultFor(bitmap, options), {}};
    outcome.measured.accuracy.score = score_;
    outcome.measured.accuracy.hasColorMismatch = mismatch_;
    return outcome;
  }
  AccuracyOutcome measure(const TraceResult&, const ImageBitmap&,
                          const CancelToken&) const override {
    AccuracyOutcome outcome;
    outcome.accuracy.score = score_;
    outcome.accuracy.hasColorMismatch = mismatch_;
    return outcome;
  }

 private:
  double score_;
  bool mismatch_;
};

// The tooltip of the attention badge for a low score. mismatchHelp below replaces it when a colour
// mismatch is flagged.
const QString genericHelp =
    "How closely the traced shapes and colors reproduce the original's pixels.";
const QString mismatchHelp =
    "Some colors differ substantially from the original. Check small details or try more colors.";

class ImageListTest : public ImageListFixture {
 protected:
  // The sidebar is shown and exposed so that visualRect, scrolling and painting work on real
  // geometry.
  ImageListTest() : sidebar(model) {
    sidebar.resize(260, 400);
    sidebar.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
  }

  ImageListView& list() { return sidebar.list(); }
  ImageListModel& rows() { return sidebar.listModel(); }
  QModelIndex index(const AppModel::ItemPointer& item) {
    return rows().index(rows().row(item->id()));
  }
  QPoint centre(const AppModel::ItemPointer& item) {
    return list().visualRect(index(item)).center();
  }

  // The options a delegate paints a row with.
  QStyleOptionViewItem rowOption(const AppModel::ItemPointer& item) {
    // Builds the options the way the view would for its delegate: palette and state from the
    // viewport, then the row's rectangle, the list's font and the widget.
    QStyleOptionViewItem option;
    option.initFrom(list().viewport());
    option.rect = list().visualRect(index(item));
    option.font = list().font();
    option.widget = &list();
    return option;
  }

  // Assumes the list's delegate is a SidebarRow. The cast is not checked.
  SidebarRow& row() { return *static_cast<SidebarRow*>(list().itemDelegate()); }

  QSet<QUuid> ids(const AppModel::ItemList& items) {
    QSet<QUuid> set;
    for (const auto& item : items) set.insert(item->id());
    return set;
  }

  // Separators become "---" and disabled actions get " (disabled)", so a whole menu can be
  // compared as one list.
  QStringList menuTitles(QMenu& menu) {
    QStringList titles;
    for (QAction* action : menu.actions())
      titles << (action->isSeparator()
                     ? QStringLiteral("---")
                     : action->text() + (action->isEnabled() ? "" : " (disabled)"));
    return titles;
  }

  // Right-clicks the row of `item` as a mouse does (press, menu, release)
  // and gives the menu that opens.
  QMenu* rightClick(const AppModel::ItemPointer& item) {
    // Mimics a real mouse: press, then a context-menu event sent straight to the viewport, then
    // release. The sidebar keeps the menu that the event opened.
    const QPoint at = centre(item);
    QTest::mousePress(list().viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list().viewport()->mapToGlobal(at));
    QApplication::sendEvent(list().viewport(), &event);
    QTest::mouseRelease(list().viewport(), Qt::RightButton, {}, at);
    return sidebar.contextMenu();
  }

  SidebarView sidebar;
};

}  // namespace

TEST_F(ImageListTest, RowsShowTheStateOfTheirImage) {
  // Each image has its own ScoredEngine and is traced to the end before the next one is opened.
  auto openScored = [&](const QString& name, double score, bool mismatch) {
    QImage image(20, 20, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::red);
    AppModel::ItemPointer item(TraceItem::create(
        image, name, std::nullopt, std::make_shared<ScoredEngine>(score, mismatch), limiter));
    open({item});
    traceAndWait(*item, TraceOptions{});
    return item;
  };
  // Together these cases fix the attention rule: 0.95 and 0.9 pass, 0.89 needs attention, a
  // mismatch needs attention even at 0.99, and NaN raises nothing.
  auto fine = openScored("fine", 0.95, false);
  auto edge = openScored("edge", 0.9, false);
  auto poor = openScored("poor", 0.89, false);
  auto clash = openScored("clash", 0.99, true);
  auto notANumber = openScored("nan", std::nan(""), false);

  // The first trace is still running; the image already has its own settings.
  engine->traceGate.latch();
  auto running = openImage("running", false);
  running->setCustomSettings(ConversionSettings{});
  running->trace(TraceOptions{}, false);

  auto failed = openImage("failed", false);
  failed->setFailureReason(QStringLiteral("Not enough memory to trace this image."));
  auto large = openImage("large", true, true, 1200, 900);

  struct Case {
    AppModel::ItemPointer item;
    ImageListModel::RowState state;
    QString subtitle;
    bool attention;
    QString help;
    bool custom;
  } cases[] = {
      {fine, ImageListModel::RowState::sized, "20 × 20", false, "", false},
      {edge, ImageListModel::RowState::sized, "20 × 20", false, "", false},
      {poor, ImageListModel::RowState::sized, "20 × 20", true, genericHelp, false},
      {clash, ImageListModel::RowState::sized, "20 × 20", true, mismatchHelp, false},
      {notANumber, ImageListModel::RowState::sized, "20 × 20", false, "", false},
      {running, ImageListModel::RowState::tracing, "Tracing…", false, "", true},
      {failed, ImageListModel::RowState::failed, "Not enough memory to trace this image.", false,
       "", false},
      {large, ImageListModel::RowState::sized, "1200 × 900", false, "", false},
  };
  // Each case checks the row's roles and then the delegate's layout for the same row.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->name().toStdString());
    const QModelIndex at = index(c.item);
    EXPECT_EQ(at.data(Qt::DisplayRole).toString(), c.item->name());
    EXPECT_EQ(ImageListModel::RowState(at.data(ImageListModel::RowStateRole).toInt()), c.state);
    EXPECT_EQ(at.data(ImageListModel::SubtitleRole).toString(), c.subtitle);
    EXPECT_EQ(at.data(ImageListModel::NeedsAttentionRole).toBool(), c.attention);
    EXPECT_EQ(at.data(ImageListModel::HasCustomSettingsRole).toBool(), c.custom);

    // The badges sit where the tooltips find them.
    list().scrollTo(at);
    const QStyleOptionViewItem option = rowOption(c.item);
    const SidebarRow::Layout parts = row().layout(option, at);
    EXPECT_EQ(!parts.attentionBadge.isEmpty(), c.attention);
    EXPECT_EQ(!parts.customBadge.isEmpty(), c.custom);
    if (c.attention) {
      EXPECT_EQ(row().toolTipAt(option, at, parts.attentionBadge.center()), c.help);
    }
    if (c.custom) {
      EXPECT_EQ(row().toolTipAt(option, at, parts.customBadge.center()), "Uses its own settings");
    }
  }

  // A failure reads in the subtitle and its tooltip, with a badge of its own.
  const QStyleOptionViewItem option = rowOption(failed);
  const SidebarRow::Layout parts = row().layout(option, index(failed));
  ASSERT_FALSE(parts.failureBadge.isEmpty());
  EXPECT_EQ(row().toolTipAt(option, index(failed), parts.failureBadge.center()),
            "Trace failed: Not enough memory to trace this image.");
  EXPECT_EQ(row().toolTipAt(option, index(failed), parts.subtitle.center()),
            "Trace failed: Not enough memory to trace this image.");

  // The accessible text reads the badge out.
  EXPECT_EQ(index(poor).data(Qt::AccessibleTextRole).toString(),
            "poor, 20 × 20, Trace needs attention, 89.0% match. " + genericHelp);

  // A retrace of a traced image keeps showing its size.
  fine->trace(TraceOptions{}, false);
  EXPECT_TRUE(fine->isTracing());
  EXPECT_EQ(index(fine).data(ImageListModel::SubtitleRole).toString(), "20 × 20");
  fine->cancelTracing();
  running->cancelTracing();
}

TEST_F(ImageListTest, ALongNameKeepsItsBadgesInTheRow) {
  // A 120-character name: the custom badge must stay inside the row, and the name must end left of
  // the badge.
  auto item = openImage(QString(120, QChar('w')));
  item->setCustomSettings(ConversionSettings{});
  const QStyleOptionViewItem option = rowOption(item);
  const SidebarRow::Layout parts = row().layout(option, index(item));
  EXPECT_TRUE(option.rect.contains(parts.customBadge));
  EXPECT_LT(parts.name.right(), parts.customBadge.left());
}

TEST_F(ImageListTest, SelectionFollowsBothWaysWithoutEchoes) {
  auto a = openImage("a");
  auto b = openImage("b");
  auto c = openImage("c");
  auto d = openImage("d");
  // Pending events are handled first, so earlier updates do not count as selection changes.
  QCoreApplication::processEvents();
  SignalCounter changes(&model, &AppModel::selectionChanged);
  // The undo depth is recorded so that only the removal may add a step. Clicks and setSelection
  // add none.
  const int steps = undo().stack().count();

  // Model to view: shown, and nothing written back.
  model.setSelection(ids({b, d}));
  // Exactly one change is counted. Mirroring the selection into the list emits nothing back to the
  // model.
  EXPECT_EQ(changes.take(), 1);
  QSet<QUuid> shown;
  for (const QModelIndex& at : list().selectionModel()->selectedRows())
    shown.insert(at.data(ImageListModel::ItemIdRole).toUuid());
  EXPECT_EQ(shown, ids({b, d}));

  // View to model: a click, Ctrl+click, Shift+click.
  QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, centre(a));
  EXPECT_EQ(model.selection(), ids({a}));
  // Shift+click extends from a to c, taking b in between. Ctrl+click on b takes it out, and
  // Ctrl+clicks on d and b add them back.
  QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(c));
  EXPECT_EQ(model.selection(), ids({a, b, c}));
  QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::ControlModifier, centre(b));
  EXPECT_EQ(model.selection(), ids({a, c}));
  QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::ControlModifier, centre(d));
  QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::ControlModifier, centre(b));
  EXPECT_EQ(model.selection(), ids({a, b, c, d}));
  changes.take();

  // A removal the model repairs: the list follows the model's choice and
  // writes nothing of its own.
  model.removeItems(ids({a, b}), std::nullopt, ids({d}));
  EXPECT_EQ(model.selection(), ids({d}));
  EXPECT_EQ(list().selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(list().selectionModel()->selectedRows().front(), index(d));
  const int afterRemoval = changes.take();
  undo().undo();  // back in their places, with the old selection
  EXPECT_EQ(rows().row(a->id()), 0);
  EXPECT_EQ(rows().row(b->id()), 1);
  // Undo puts a and b back at rows 0 and 1. It must not cause more selection changes than the
  // removal did.
  EXPECT_LE(changes.take(), afterRemoval);
  EXPECT_EQ(undo().stack().count(), steps + 1);  // the removal's step only
}

TEST_F(ImageListTest, ContextMenuTitlesAndEnabling) {
  auto first = openImage("first", false);  // still tracing for the first time
  auto traced = openImage("traced");
  auto pasted = openImage("pasted", true, false);
  auto revealer = std::make_shared<RevealRecorder>();
  model.setFileRevealer(revealer);

  struct Case {
    AppModel::ItemList clicked;
    ExportFormat format;
    QStringList titles;
  } cases[] = {
      {{first},
       ExportFormat::svg,
       {"Copy SVG (disabled)", "Export SVG… (disabled)", "---", "Show in File Manager", "---",
        "Remove"}},
      {{traced},
       ExportFormat::svg,
       {"Copy SVG", "Export SVG…", "---", "Show in File Manager", "---", "Remove"}},
      {{first, traced},
       ExportFormat::svg,
       {"Export 2 Files… (disabled)", "---", "Show in File Manager", "---", "Remove 2 Images"}},
      {{pasted},
       ExportFormat::svg,
       {"Copy SVG", "Export SVG…", "---", "Show in File Manager (disabled)", "---", "Remove"}},
      {{traced, pasted},
       ExportFormat::pdf,
       {"Export 2 Files…", "---", "Show in File Manager", "---", "Remove 2 Images"}},
      {{traced},
       ExportFormat::pdf,
       {"Copy PDF", "Export PDF…", "---", "Show in File Manager", "---", "Remove"}},
      {{traced},
       ExportFormat::imageSet,
       {"Copy PDF", "Export Image Set…", "---", "Show in File Manager", "---", "Remove"}},
  };
  for (const Case& c : cases) {
    model.setExportFormat(c.format);
    // The menu has no parent, so the unique_ptr deletes it after each case.
    std::unique_ptr<QMenu> menu(sidebar.makeContextMenu(ids(c.clicked), nullptr));
    EXPECT_EQ(menuTitles(*menu), c.titles);
  }

  // Show in File Manager reveals only the images that came from files.
  model.setSelection(ids({traced, pasted}));
  QMenu* menu = rightClick(pasted);
  ASSERT_NE(menu, nullptr);
  menu->actions()[2]->trigger();
  ASSERT_EQ(revealer->revealed.size(), 1u);
  EXPECT_EQ(revealer->revealed.front(), QStringList{traced->url()->toLocalFile()});
}

TEST_F(ImageListTest, TheMenuActsOnTheClickedRows) {
  auto a = openImage("a");
  auto b = openImage("b");
  auto c = openImage("c");
  auto d = openImage("d");
  model.setSelection(ids({a, b}));
  // Saved so the test can check that a right-click outside the selection leaves the current row
  // alone.
  const QModelIndex current = list().currentIndex();

  // On a selected row the menu takes the whole selection, which stays.
  QMenu* menu = rightClick(b);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().last()->text(), "Remove 2 Images");
  EXPECT_EQ(model.selection(), ids({a, b}));
  menu->close();

  // On another row only that row; the selection and the current row stay.
  menu = rightClick(c);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->actions().last()->text(), "Remove");
  EXPECT_EQ(model.selection(), ids({a, b}));
  EXPECT_EQ(list().currentIndex(), current);
  menu->actions().last()->trigger();
  EXPECT_EQ(model.items(), (AppModel::ItemList{a, b, d}));
  EXPECT_EQ(model.selection(), ids({a, b}));
  EXPECT_EQ(undo().undoText(), "Remove Image");
  menu->close();
  // Lets the closed menu finish before the next right-click opens another.
  QCoreApplication::processEvents();

  // The selection's own menu still takes the selection afterwards.
  menu = rightClick(a);
  ASSERT_NE(menu, nullptr);
  menu->actions().last()->trigger();
  EXPECT_EQ(model.items(), (AppModel::ItemList{d}));

  // Beside the rows there is no menu.
  menu->close();
  QCoreApplication::processEvents();
  // With only d left, a point 4 px above the viewport's bottom is past every row. There, no menu
  // is kept.
  const QPoint below(20, list().viewport()->height() - 4);
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, list().viewport()->mapToGlobal(below));
  QApplication::sendEvent(list().viewport(), &event);
  EXPECT_EQ(sidebar.contextMenu(), nullptr);
}

TEST_F(ImageListTest, DeleteAndBackspaceRemoveTheSelection) {
  auto a = openImage("a");
  auto b = openImage("b");
  auto c = openImage("c");
  list().setFocus();
  const int steps = undo().stack().count();

  // With nothing selected, Delete removes nothing and adds no undo step.
  QTest::keyClick(&list(), Qt::Key_Delete);  // nothing selected: nothing happens
  EXPECT_EQ(model.items().size(), 3u);
  EXPECT_EQ(undo().stack().count(), steps);

  model.setSelection(ids({a, c}));
  // Two images give the plural undo text. Backspace acts like Delete, and one image gives the
  // singular.
  QTest::keyClick(&list(), Qt::Key_Delete);
  EXPECT_EQ(model.items(), AppModel::ItemList{b});
  EXPECT_EQ(undo().undoText(), "Remove Images");

  model.setSelection(ids({b}));
  QTest::keyClick(&list(), Qt::Key_Backspace);
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(undo().undoText(), "Remove Image");
}

TEST_F(ImageListTest, FooterCountsWithGrammarAndClears) {
  EXPECT_TRUE(sidebar.showsPlaceholder());
  EXPECT_FALSE(sidebar.footerCount().isVisible());

  openImage("one");
  EXPECT_FALSE(sidebar.showsPlaceholder());
  EXPECT_TRUE(sidebar.footerCount().isVisible());
  EXPECT_EQ(sidebar.footerCount().text(), "1 image");
  openImage("two");
  EXPECT_EQ(sidebar.footerCount().text(), "2 images");

  // Clear empties the model as one undoable step. The count text reads "0 images" even though the
  // footer is hidden again.
  QTest::mouseClick(&sidebar.clearButton(), Qt::LeftButton);
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(undo().undoText(), "Clear Images");
  EXPECT_EQ(sidebar.footerCount().text(), "0 images");
  EXPECT_TRUE(sidebar.showsPlaceholder());
  EXPECT_FALSE(sidebar.footerCount().isVisible());
}

TEST_F(ImageListTest, ARowDragsThePreparedFileOrOneWrittenOnRequest) {
  auto item = openImage("logo");
  // Waits until the preparer has finished and the item holds a PreparedDrag, so the drag data
  // points at a finished file.
  ASSERT_TRUE(processEventsUntil([&] {
    return !DragPreparer::of(model).isPreparing(item->id()) &&
           item->preparedDrag().canConvert<PreparedDrag>();
  }));
  const QString prepared = item->preparedDrag().value<PreparedDrag>().path;
  std::unique_ptr<QMimeData> ready(rows().mimeData({index(item)}));
  EXPECT_EQ(ready->formats(), QStringList{"text/uri-list"});
  EXPECT_EQ(ready->urls(), QList<QUrl>{QUrl::fromLocalFile(prepared)});

  // A new default format restarts the preparation; a drag before it ends
  // has the file written when the drop target asks.
  model.setExportFormat(ExportFormat::svg == model.exportFormat() ? ExportFormat::pdf
                                                                  : ExportFormat::svg);
  EXPECT_TRUE(DragPreparer::of(model).isPreparing(item->id()));
  std::unique_ptr<QMimeData> onRequest(rows().mimeData({index(item)}));
  EXPECT_EQ(onRequest->formats(), QStringList{"text/uri-list"});
  // Reading the URLs acts as the drop target's request. The file must exist once they have been
  // read, although preparation was still running.
  const QList<QUrl> urls = onRequest->urls();
  ASSERT_EQ(urls.size(), 1);
  EXPECT_EQ(QFileInfo(urls.front().toLocalFile()).fileName(), "logo.pdf");
  EXPECT_TRUE(QFileInfo(urls.front().toLocalFile()).isFile());

  auto untraced = openImage("new", false);
  // An untraced image has nothing to drag, so the drag data carries no formats at all.
  std::unique_ptr<QMimeData> nothing(rows().mimeData({index(untraced)}));
  EXPECT_TRUE(nothing->formats().isEmpty());
}

TEST_F(ImageListTest, RemovingWhilePreparingLeavesNothingBehind) {
  auto item = openImage("logo");
  // The row is painted, so its thumbnail is on its way, and so is its file.
  QImage canvas(260, 60, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&canvas);
  // Painting the row starts its thumbnail, and opening the image has already started preparing its
  // drag file.
  row().paint(&painter, rowOption(item), index(item));
  painter.end();
  EXPECT_TRUE(sidebar.thumbnails().holds(item->id()));
  EXPECT_TRUE(DragPreparer::of(model).isPreparing(item->id()));

  model.removeItems({item->id()});
  // After the background work settles, the removed image leaves no thumbnail, no pending job, no
  // hold in the preparer, no prepared drag and no file in the drag folder.
  settle();
  EXPECT_FALSE(sidebar.thumbnails().holds(item->id()));
  EXPECT_EQ(sidebar.thumbnails().pendingCount(), 0);
  EXPECT_FALSE(DragPreparer::of(model).isHeld(item->id()));
  EXPECT_FALSE(item->preparedDrag().isValid());
  EXPECT_TRUE(dragFiles().isEmpty());
}

TEST_F(ImageListTest, OnlyRowsOnScreenMakeThumbnails) {
  AppModel::ItemList many;
  for (int i = 0; i < 500; ++i) many.push_back(makeItem(QStringLiteral("image %1").arg(i)));
  open(many);
  list().viewport()->repaint();
  settle();
  // Assumes every row has the height of the first. For example, a 300 px viewport with 40 px rows
  // gives 300 / 40 + 1 = 8 visible rows, and one more is allowed.
  const int visible = list().viewport()->height() / list().visualRect(index(many[0])).height() + 1;
  const int made = sidebar.thumbnails().pictureCount() + sidebar.thumbnails().pendingCount();
  EXPECT_GT(made, 0);
  EXPECT_LE(made, visible + 1);

  // Scrolling back to rows already shown makes nothing new.
  list().scrollToBottom();
  list().viewport()->repaint();
  list().scrollToTop();
  list().viewport()->repaint();
  settle();
  // Counted after one trip to the bottom and back has settled. A second identical trip, with no
  // settling, must start no jobs and leave the count unchanged.
  const int afterScroll = sidebar.thumbnails().pictureCount();
  list().scrollToBottom();
  list().viewport()->repaint();
  list().scrollToTop();
  list().viewport()->repaint();
  EXPECT_EQ(sidebar.thumbnails().pendingCount(), 0);
  EXPECT_EQ(sidebar.thumbnails().pictureCount(), afterScroll);
}
