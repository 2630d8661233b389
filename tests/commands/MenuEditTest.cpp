// The Edit menu: a focused text field gets Cut, Copy, Paste, Delete and Select
// All first; only without one do they act on the images. Undo and Redo carry
// the name of the model's step.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "MenuFixture.h"

namespace sketchloom::testing {
namespace {

// Adds a line edit and a button to the main window so tests can move focus between text and
// something else, and opens two traced images with only the first selected.
class MenuEditTest : public MenuFixture {
 protected:
  MenuEditTest() {
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    field = new QLineEdit(central);
    button = new QPushButton(QStringLiteral("Elsewhere"), central);
    layout->addWidget(field);
    layout->addWidget(button);
    window.setCentralWidget(central);
    window.show();
    QApplication::setActiveWindow(&window);
    // The window must be active, or focus changes and menu shortcuts would not reach its widgets.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));

    first = traced(makeItem(QStringLiteral("Leaf")));
    second = traced(makeItem(QStringLiteral("Stone")));
    open({first, second});
    select({first});
  }

  // Selects the first four characters, so with "Leaf stone" the selection is "Leaf".
  void focusText(const QString& text) {
    field->setText(text);
    field->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == field; }));
    field->setSelection(0, 4);
  }

  // Gives focus to the button, so no text field owns the editing commands.
  void focusElsewhere() {
    button->setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() == button; }));
  }

  QLineEdit* field = nullptr;
  QPushButton* button = nullptr;
  AppModel::ItemPointer first;
  AppModel::ItemPointer second;
};

// One editing command with the clipboard text set before it, and the field text and clipboard text
// expected after it.
struct TextCase {
  const char* title;
  QString clipboardBefore;
  QString textAfter;
  QString clipboardAfter;
};

TEST_F(MenuEditTest, AFocusedTextFieldTakesTheEditingCommandsAndTheImagesStayAsTheyAre) {
  // With "Leaf" selected in "Leaf stone": Cut removes it and puts it on the clipboard; Copy only
  // fills the clipboard; Paste replaces it with "clip"; Delete removes it and leaves the clipboard
  // alone.
  const std::vector<TextCase> cases = {
      {"Cut", "clip", " stone", "Leaf"},
      {"Copy", "clip", "Leaf stone", "Leaf"},
      {"Paste", "clip", "clip stone", "clip"},
      {"Delete", "clip", " stone", "clip"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.title);
    QGuiApplication::clipboard()->setText(c.clipboardBefore);
    focusText(QStringLiteral("Leaf stone"));
    trigger({"Edit", c.title});
    EXPECT_EQ(field->text(), c.textAfter);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboardAfter);
    // The images and their selection must stay unchanged after every text command.
    EXPECT_EQ(model.items().size(), 2u);
    EXPECT_EQ(model.selection(), QSet<QUuid>{first->id()});
  }

  // Select All selects the whole text, not both images.
  focusText(QStringLiteral("Leaf stone"));
  trigger({"Edit", "Select All"});
  EXPECT_EQ(field->selectedText(), QStringLiteral("Leaf stone"));
  EXPECT_EQ(model.selection(), QSet<QUuid>{first->id()});
}

TEST_F(MenuEditTest, WithoutTextFocusTheCommandsActOnTheImages) {
  // Cut has no image action: the items, the copy counter and the clipboard must all stay
  // unchanged.
  focusElsewhere();
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  const qint64 copies = model.copyGeneration();
  trigger({"Edit", "Cut"});
  EXPECT_EQ(model.items().size(), 2u);
  EXPECT_EQ(model.copyGeneration(), copies);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

  // Copy puts the selected image's output in the default format there.
  trigger({"Edit", "Copy"});
  // The image copy finishes later, so the test waits until SVG text reaches the clipboard.
  ASSERT_TRUE(processEventsUntil(
      [] { return QGuiApplication::clipboard()->text().contains(QStringLiteral("<svg")); }));

  trigger({"Edit", "Select All"});
  EXPECT_EQ(model.selection(), (QSet<QUuid>{first->id(), second->id()}));

  // Delete removes both selected images as one undoable step.
  trigger({"Edit", "Delete"});
  EXPECT_TRUE(model.items().empty());
  EXPECT_EQ(undo().undoText(), QStringLiteral("Remove Images"));

  // The clipboard takes ownership of data; a 3 by 3 blue image is enough to paste.
  auto* data = new QMimeData;
  QImage picture(3, 3, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  data->setImageData(picture);
  QGuiApplication::clipboard()->setMimeData(data);
  // Pasting image data adds one new item named "Pasted Image".
  trigger({"Edit", "Paste"});
  ASSERT_EQ(model.items().size(), 1u);
  EXPECT_EQ(model.items()[0]->name(), QStringLiteral("Pasted Image"));
}

// Copying output needs exactly one selected image, so the copy counter must not move with two.
TEST_F(MenuEditTest, CopyWithTwoSelectedImagesCopiesNothing) {
  focusElsewhere();
  select({first, second});
  const qint64 copies = model.copyGeneration();
  trigger({"Edit", "Copy"});
  EXPECT_EQ(model.copyGeneration(), copies);  // no copy was started
  EXPECT_FALSE(action({"Edit", "Copy Output"})->isEnabled());
}

// Ctrl+A reaches the focused field, but Ctrl+Shift+A still clears the image selection.
TEST_F(MenuEditTest, KeysGoToTheFocusedFieldButDeselectAllAlwaysMeansTheImages) {
  focusText(QStringLiteral("Leaf stone"));
  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(field->selectedText(), QStringLiteral("Leaf stone"));
  EXPECT_EQ(model.selection(), QSet<QUuid>{first->id()});

  QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(model.selection().isEmpty());
}

// The Undo title is bare and disabled with no step, and names the step once there is one.
TEST_F(MenuEditTest, UndoAndRedoShowTheStepsName) {
  EXPECT_EQ(plainTitle(action({"Edit", "Undo"})), QStringLiteral("Undo"));
  EXPECT_FALSE(action({"Edit", "Undo"})->isEnabled());

  TraceOptions options;
  options.threshold = 0.7;
  model.setTraceOptions(options);
  QAction* undoItem = action({"Edit", "Undo Change Settings"});
  ASSERT_NE(undoItem, nullptr);
  ASSERT_TRUE(undoItem->isEnabled());
  undoItem->trigger();
  // Undo restores the threshold of 0.5 from before the change, and redo sets 0.7 again.
  EXPECT_EQ(model.traceOptions().threshold, 0.5);
  EXPECT_FALSE(undoItem->isEnabled());
  EXPECT_EQ(plainTitle(undoItem), QStringLiteral("Undo"));
  QAction* redoItem = action({"Edit", "Redo Change Settings"});
  ASSERT_NE(redoItem, nullptr);
  redoItem->trigger();
  EXPECT_EQ(model.traceOptions().threshold, 0.7);

  // Applying a preset names it in curly quotes in the Undo title.
  trigger({"Trace", "Preset", "Logo"});
  EXPECT_NE(find({"Edit", "Undo Apply “Logo”"}), nullptr);
}

}  // namespace
}  // namespace sketchloom::testing
