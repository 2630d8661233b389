// The main window: what the detail area shows for each selection, the drop
// anywhere on the window, the drop highlight, the undo hand-over, the split's
// limits, the remembered geometry, and the consent to save next to the
// originals.
#include <functional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "WindowFixture.h"
#include "commands/AppCommands.h"
#include "commands/SettingsView.h"
#include "views/DetailView.h"
#include "views/DropZoneView.h"
#include "views/InspectorView.h"
#include "views/SelectionGridView.h"
#include "views/SidebarView.h"
#include "views/WindowPanels.h"

namespace sketchloom::testing {
namespace {

using WindowContentTest = WindowFixture;

// The three kinds of widget the detail area can hold.
enum class Shown { dropZone, detail, grid };

// Tries DetailView, then SelectionGridView; anything else counts as the drop zone, but the EXPECT
// fails the test when it is not a DropZoneView (a null content included), so an unexpected widget
// is reported rather than matched silently.
Shown shown(QWidget* content) {
  if (qobject_cast<DetailView*>(content)) return Shown::detail;
  if (qobject_cast<SelectionGridView*>(content)) return Shown::grid;
  EXPECT_NE(qobject_cast<DropZoneView*>(content), nullptr);
  return Shown::dropZone;
}

// The cases pin down the rule: a lone id of an open image gives the detail view; two or more ids
// give the grid even when one of them names no open image; no ids, or only an unknown one, give
// the drop zone.
TEST_F(WindowContentTest, DetailAreaFollowsTheSelection) {
  const auto items = addTraced({"a", "b", "c"});
  // A fresh id that matches none of the added items.
  const QUuid stranger = QUuid::createUuid();
  struct Case {
    const char* what;
    QSet<QUuid> selection;
    Shown expected;
  };
  const Case cases[] = {
      {"nothing", {}, Shown::dropZone},
      {"one image", {items[1]->id()}, Shown::detail},
      {"two images", {items[0]->id(), items[2]->id()}, Shown::grid},
      {"an id of no open image", {stranger}, Shown::dropZone},
      {"an open and a gone id", {items[0]->id(), stranger}, Shown::grid},
      {"all", {items[0]->id(), items[1]->id(), items[2]->id()}, Shown::grid},
  };
  // The cases run in order on one model and window, each selection replacing the last.
  for (const Case& c : cases) {
    model.setSelection(c.selection);
    EXPECT_EQ(shown(window->detailContent()), c.expected) << c.what;
  }
}

TEST_F(WindowContentTest, AnotherShownImageGetsANewDetailView) {
  const auto items = addTraced({"a", "b"});
  model.setSelection({items[0]->id()});
  // A QPointer, so the final check sees the view's deletion instead of holding a dangling pointer.
  QPointer<QWidget> first = window->detailContent();
  model.setSelection({items[0]->id()});
  EXPECT_EQ(window->detailContent(), first) << "the same image keeps its view";
  model.setSelection({items[1]->id()});
  EXPECT_NE(window->detailContent(), first.data());
  EXPECT_TRUE(qobject_cast<DetailView*>(window->detailContent()));
  model.setSelection({});
  EXPECT_EQ(shown(window->detailContent()), Shown::dropZone);
  // The replaced view is only deleted once posted DeferredDelete events are delivered, so they are
  // flushed before the QPointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull()) << "replaced views are deleted";
}

// Several images give their count, no selection gives the application's name, and one image gives
// a title starting with its name, which may carry more after it.
TEST_F(WindowContentTest, TheWindowIsNamedByWhatTheDetailAreaShows) {
  const auto items = addTraced({"a", "b", "c"});
  model.setSelection({items[0]->id(), items[2]->id()});
  EXPECT_EQ(window->windowTitle(), "2 Images");
  model.setSelection({items[0]->id(), items[1]->id(), items[2]->id()});
  EXPECT_EQ(window->windowTitle(), "3 Images");
  model.setSelection({items[1]->id()});
  EXPECT_TRUE(window->windowTitle().startsWith("b")) << window->windowTitle().toStdString();
  model.setSelection({});
  EXPECT_EQ(window->windowTitle(), "Sketchloom");
}

TEST_F(WindowContentTest, FilesDroppedAnywhereAreAddedOnceInOrder) {
  show();
  auto* field = new QLineEdit(window->centralWidget());
  auto* editor = new QTextEdit(window->centralWidget());
  field->setText(QStringLiteral("kept"));
  // The widths differ and the files are not in name order, so the expected c, a, b shows the
  // drop's own order is kept.
  const QList<QUrl> files = {writePNG("c.png", 5), writePNG("a.png", 6), writePNG("b.png", 7)};
  // Looked up at each drop: the detail area is rebuilt whenever the list
  // empties or fills.
  struct Target {
    const char* what;
    std::function<QWidget*()> widget;
  };
  const Target targets[] = {
      {"a text field", [&] { return field; }},
      {"a text editor's viewport", [&] { return editor->viewport(); }},
      {"the detail area", [&] { return window->detailContent(); }},
      {"the window itself", [&] { return window.get(); }},
  };
  int step = 0;
  for (const Target& target : targets) {
    model.clearImages();
    // Counted after the clear, so whatever the clear puts on the stack is not taken for part of
    // the drop's batch.
    const int stepsBefore = undo().stack().count();
    auto data = std::make_unique<QMimeData>();
    data->setUrls(files);
    EXPECT_TRUE(dragAndDrop(target.widget(), data.get())) << target.what;
    // Right after the drop, while the files are still decoding, the window shows the busy cursor;
    // it only returns to the arrow once the intake is done.
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor) << target.what << ": taken, decoding";
    ASSERT_TRUE(waitForIntake(model)) << target.what;
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor) << target.what;
    EXPECT_EQ(names(), (QStringList{"c", "a", "b"})) << target.what;
    // Three files, one undo step.
    EXPECT_EQ(undo().stack().count(), stepsBefore + 1) << target.what << ": one batch";
    EXPECT_EQ(undo().undoText(), QStringLiteral("Add Images")) << target.what;
    EXPECT_FALSE(window->isDropTargeted()) << target.what;
    ++step;
  }
  // The drops onto the field and the editor went to the window as files: the field's text is
  // untouched and the editor received nothing.
  EXPECT_EQ(field->text(), QStringLiteral("kept"));
  EXPECT_TRUE(editor->toPlainText().isEmpty());
}

// A drag carrying only text is left to the widget under it: the window is not targeted, no image
// is added, and the field inserts the text itself.
TEST_F(WindowContentTest, TextDragsStayWithTheWidgets) {
  show();
  auto* field = new QLineEdit(window->centralWidget());
  field->show();
  auto data = std::make_unique<QMimeData>();
  data->setText(QStringLiteral("words"));
  dragAndDrop(field, data.get());
  EXPECT_FALSE(window->isDropTargeted());
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(field->text(), QStringLiteral("words")) << "the field takes dropped text itself";
}

TEST_F(WindowContentTest, ADropWithoutFilesIsRefused) {
  show();
  auto data = std::make_unique<QMimeData>();
  data->setUrls({});
  data->setData(QStringLiteral("text/uri-list"), QByteArray());
  // An empty URL list is refused outright: nothing is added and no alert is raised.
  EXPECT_FALSE(window->handleDrop({}));
  EXPECT_TRUE(model.items().empty());
  EXPECT_FALSE(model.alertMessage());
}

TEST_F(WindowContentTest, HoveringFilesLightUpTheDropZoneOrOutlineTheWindow) {
  show();
  auto data = std::make_unique<QMimeData>();
  data->setUrls({writePNG("a.png")});

  // Nothing selected: the drop zone lights up, no outline.
  dragAndDrop(window->detailContent(), data.get(), false);
  // Enter and move only (no drop): the window reports itself targeted.
  EXPECT_TRUE(window->isDropTargeted());
  EXPECT_TRUE(qobject_cast<DropZoneView*>(window->detailContent())->isTargeted());
  EXPECT_FALSE(window->dropHighlight()->isVisible());
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(window->detailContent(), &leave);
  // Lets any update queued by the leave run before the targeting is checked.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window->isDropTargeted());
  EXPECT_FALSE(qobject_cast<DropZoneView*>(window->detailContent())->isTargeted());

  // An image selected: the window outline, above everything, taking no clicks.
  const auto items = addTraced({"b"});
  model.setSelection({items[0]->id()});
  dragAndDrop(window->detailContent(), data.get(), false);
  EXPECT_TRUE(window->dropHighlight()->isVisible());
  // The outline covers the whole central widget.
  EXPECT_EQ(window->dropHighlight()->geometry(), window->centralWidget()->rect());
  EXPECT_TRUE(window->dropHighlight()->testAttribute(Qt::WA_TransparentForMouseEvents));

  // Moving on to another widget leaves one and enters the next: no flicker off.
  QCoreApplication::sendEvent(window->detailContent(), &leave);
  // The enter on the sidebar arrives before any queued work from the leave runs, so the targeting
  // stays on throughout.
  dragAndDrop(window->sidebar(), data.get(), false);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isDropTargeted());

  // A selected id of no open image: both the drop zone and the outline.
  model.setSelection({QUuid::createUuid()});
  // The unknown id brings the drop zone back, and it shows the hover at once while the outline
  // stays visible.
  EXPECT_TRUE(qobject_cast<DropZoneView*>(window->detailContent())->isTargeted());
  EXPECT_TRUE(window->dropHighlight()->isVisible());
}

TEST_F(WindowContentTest, TheModelUndoesOnTheWindowsStackFromTheFirstChange) {
  // Before the window is shown the model undoes on another manager; showing hands it the window's.
  EXPECT_NE(model.undoManager(), &window->undoManager());
  show();
  EXPECT_EQ(model.undoManager(), &window->undoManager());
  addTraced({"a"});
  // The first change after the hand-over is the window stack's only step, and undoing it empties
  // the model.
  EXPECT_EQ(window->undoManager().stack().count(), 1);
  window->undoManager().undo();
  EXPECT_TRUE(model.items().empty());
}

TEST_F(WindowContentTest, TheSplitKeepsItsLimitsAndTheInspectorFollowsTheModel) {
  show();
  QSplitter* split = window->splitter();
  // Three panes: sidebar, detail area and inspector; only the outer two have width limits checked
  // here.
  ASSERT_EQ(split->count(), 3);
  EXPECT_EQ(split->widget(0)->minimumWidth(), 200);
  EXPECT_EQ(split->widget(0)->maximumWidth(), 360);
  EXPECT_EQ(split->widget(2)->minimumWidth(), 250);
  EXPECT_EQ(split->widget(2)->maximumWidth(), 360);
  EXPECT_EQ(window->centralWidget()->minimumSize(), QSize(820, 520));
  EXPECT_TRUE(split->widget(0)->isAncestorOf(window->sidebar()));
  EXPECT_TRUE(split->widget(2)->isAncestorOf(window->inspector()));

  // Smaller than the minimum: the central widget keeps its 820 width.
  window->resize(300, 200);
  EXPECT_GE(window->centralWidget()->width(), 820);

  model.setShowInspector(false);
  // isVisibleTo, relative to the window, follows the model's showInspector in both directions.
  EXPECT_FALSE(window->inspector()->isVisibleTo(window.get()));
  model.setShowInspector(true);
  EXPECT_TRUE(window->inspector()->isVisibleTo(window.get()));
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Sketchloom"));
}

TEST_F(WindowContentTest, TheWindowOpensAtItsRememberedSize) {
  show();
  // The first show gives 1100 × 680; closing stores the geometry under geometryKey, and a second
  // window on the same model restores the resized 1000 × 600.
  EXPECT_EQ(window->size(), QSize(1100, 680));
  window->resize(1000, 600);
  window->close();
  EXPECT_TRUE(settings->contains(ContentView::geometryKey()));

  ContentView reopened(model, std::make_unique<FakeFileDialogs>());
  reopened.restoreRememberedGeometry();
  EXPECT_EQ(reopened.size(), QSize(1000, 600));
}

// One image in an Icons subfolder, selected, with saving next to originals on; `folder` is that
// subfolder's absolute path, which every consent request and every file check refers to.
class SaveNextToOriginalsTest : public WindowFixture {
 protected:
  SaveNextToOriginalsTest() {
    show();
    addAndWait({writePNG(QStringLiteral("Icons/leaf.png"))});
    settle();
    model.setSelection({model.items().front()->id()});
    model.setSaveNextToOriginals(true);
    folder = QFileInfo(path(QStringLiteral("Icons/leaf.png"))).absolutePath();
  }

  // Ctrl+E in the main window, also after the settings window had the focus.
  void pressExport() {
    // Both calls, then the wait, so the Ctrl+E shortcut reaches the main window even after the
    // settings window had the focus.
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_E, Qt::ControlModifier);
  }

  QStringList filesBesideTheOriginal() const {
    // Sorted by name, so the comparisons with literal lists do not depend on the order the folder
    // returns.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
  }
  bool waitForFiles(int count) const {
    // Waits through events until the folder holds exactly `count` files.
    return processEventsUntil([&] { return filesBesideTheOriginal().size() == count; });
  }

  // The folders the settings window lists, by their Forget buttons' rows.
  QList<QPushButton*> forgetButtons() {
    // Shown first so the settings view exists and lists the current folders; only buttons visible
    // in it count, so hidden rows are ignored.
    commands.showSettings();
    QList<QPushButton*> buttons;
    for (QPushButton* button : commands.settingsView()->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Forget") &&
          button->isVisibleTo(commands.settingsView()))
        buttons << button;
    return buttons;
  }

  // Built from the base fixture's window, which exists already because base classes are
  // constructed before members.
  AppCommands commands{model, *window};
  QString folder;
};

TEST_F(SaveNextToOriginalsTest, AsksOncePerFolderUntilForgotten) {
  // Cancelled: nothing is written, and the alert says where it wasn't allowed.
  pressExport();
  // No accessAnswer is set, so the fake answers as a cancel; the request still records the folder.
  EXPECT_EQ(dialogs->accessRequests, QStringList{folder});
  // The alert appears after the export returns, so it is waited for.
  ASSERT_TRUE(processEventsUntil([&] { return window->panels()->alert() != nullptr; }));
  EXPECT_EQ(model.alertMessage(),
            QStringLiteral("Sketchloom wasn't allowed to save in Icons. Choose the folder that "
                           "contains the originals when asked, or turn off \u201CSave next to "
                           "originals\u201D in Settings."));
  EXPECT_EQ(filesBesideTheOriginal(), QStringList{"leaf.png"});
  EXPECT_TRUE(model.folderAccess().folders().isEmpty());
  // Dismissing the alert through its default button clears the model's message before the next
  // export.
  QTest::mouseClick(window->panels()->alert()->defaultButton(), Qt::LeftButton);
  ASSERT_TRUE(processEventsUntil([&] { return !model.alertMessage(); }));

  // Allowed: the file lands beside the original and the folder is listed.
  dialogs->accessAnswer = [](const QString& asked) { return std::optional<QString>(asked); };
  pressExport();
  EXPECT_EQ(dialogs->accessRequests.size(), 2);
  // Two files: the original and leaf.svg.
  ASSERT_TRUE(waitForFiles(2));
  EXPECT_EQ(filesBesideTheOriginal(), (QStringList{"leaf.png", "leaf.svg"}));
  EXPECT_EQ(model.folderAccess().folders(), QStringList{folder});
  EXPECT_EQ(forgetButtons().size(), 1);
  EXPECT_FALSE(model.alertMessage());

  // The grant is remembered: no second question, and nothing is replaced.
  pressExport();
  // A third file appears rather than leaf.svg being overwritten, and no new request is made.
  ASSERT_TRUE(waitForFiles(3));
  EXPECT_EQ(dialogs->accessRequests.size(), 2);

  // Forgotten in the settings window: asked again. An ancestor chosen in the
  // prompt covers the folder.
  QTest::mouseClick(forgetButtons().front(), Qt::LeftButton);
  EXPECT_TRUE(model.folderAccess().folders().isEmpty());
  // The answer is the temporary root, an ancestor of Icons: the export succeeds and the ancestor's
  // absolute path is what gets stored.
  dialogs->accessAnswer = [this](const QString&) { return std::optional<QString>(dir.path()); };
  pressExport();
  EXPECT_EQ(dialogs->accessRequests.size(), 3);
  ASSERT_TRUE(waitForFiles(4));
  EXPECT_EQ(model.folderAccess().folders(), QStringList{QDir(dir.path()).absolutePath()});
}

TEST_F(SaveNextToOriginalsTest, TheRealPromptOpensInTheFolderAndSaysWhy) {
  QtFileDialogs real;
  QString message, button, shownFolder;
  QObject lookScope;
  // Runs on the first event-loop pass, which happens inside the blocking askForFolderAccess below,
  // while the prompt is up; tied to lookScope, it is not run once that object is gone.
  QTimer::singleShot(0, &lookScope, [&] {
    // However the look ends, no dialog is left waiting for an answer.
    struct CloseModal {
      // Closes whatever modal is left when the lambda ends, also when the ASSERT returns from it
      // early, so askForFolderAccess returns and the test cannot hang.
      ~CloseModal() {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      }
    } closeModal;
    processEventsUntil(
        [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
    auto* prompt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(prompt, nullptr);
    // A missing or hidden label leaves the message empty, which fails the comparison below.
    if (auto* label = prompt->findChild<QLabel*>(QStringLiteral("folderAccessMessage")))
      message = label->isVisibleTo(prompt) ? label->text() : QString();
    shownFolder = prompt->directory().absolutePath();
    auto* buttons = prompt->findChild<QDialogButtonBox*>();
    // The Open-role button is the one whose text is checked; without it the lambda returns,
    // `button` stays empty and the prompt is closed by CloseModal.
    QPushButton* allow = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
    if (!allow) return;
    button = allow->text();
    QTest::mouseClick(allow, Qt::LeftButton);
  });
  // Blocks until the prompt is closed by the click or by CloseModal.
  const std::optional<QString> chosen = real.askForFolderAccess(window.get(), folder);
  EXPECT_EQ(message, FolderAccess::promptMessage(folder));
  EXPECT_EQ(message, QStringLiteral("To save next to the originals, allow Sketchloom to write in "
                                    "\u201CIcons\u201D. You can remove this later in Settings."));
  EXPECT_EQ(button, QStringLiteral("Allow"));
  // The prompt opens in the folder itself.
  EXPECT_EQ(shownFolder, folder);
  // Allowed as it opens: the folder it shows.
  EXPECT_EQ(chosen, folder);
}

}  // namespace
}  // namespace sketchloom::testing
