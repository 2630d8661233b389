// The settings window: its example file name, the remembered folders, and its
// format choice in step with the File menu's.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "MenuFixture.h"
#include "commands/SettingsView.h"

namespace sketchloom::testing {
namespace {

// One row of the table: the prefix, suffix and format given to exampleFileName, and the file name
// it should compose for the sample image "acorn".
struct ExampleCase {
  const char* prefix;
  const char* suffix;
  ExportFormat format;
  const char* expected;
};

// The rows pin down how the name is composed: SwiftUI and React names start with a capital
// ("Acorn.swift", "Acorn.jsx"), and characters a path can't hold are replaced, so the prefix
// "a/b:" gives "a-b-acorn.svg" while ".." with a suffix of " " gives "-acorn.pdf".
TEST(SettingsViewExampleTest, ComposesLikeExportNames) {
  const std::vector<ExampleCase> cases = {
      {"", "", ExportFormat::svg, "acorn.svg"},
      {"", "", ExportFormat::pdf, "acorn.pdf"},
      {"", "", ExportFormat::vectorDrawable, "acorn.xml"},
      {"", "", ExportFormat::imageSet, "acorn.imageset"},
      {"", "", ExportFormat::swiftUI, "Acorn.swift"},
      {"", "", ExportFormat::react, "Acorn.jsx"},
      {"icon-", "@2x", ExportFormat::svg, "icon-acorn@2x.svg"},
      {"a/b:", "", ExportFormat::svg, "a-b-acorn.svg"},
      {"..", " ", ExportFormat::pdf, "-acorn.pdf"},
  };
  for (const ExampleCase& c : cases) {
    // The prefix and suffix are streamed into the failure message so a failing row can be told
    // apart from the others.
    EXPECT_EQ(SettingsView::exampleFileName(QString::fromUtf8(c.prefix),
                                            QString::fromUtf8(c.suffix), c.format),
              QString::fromUtf8(c.expected))
        << c.prefix << "|" << c.suffix;
  }
}

TEST(SettingsViewPathTest, AbbreviatesTheHomeFolder) {
  const QString home = QStringLiteral("/home/ada");
  EXPECT_EQ(SettingsView::abbreviatedPath(QStringLiteral("/home/ada/Pictures/Icons"), home),
            QStringLiteral("~/Pictures/Icons"));
  EXPECT_EQ(SettingsView::abbreviatedPath(home, home), QStringLiteral("~"));
  // Only a whole folder name is abbreviated: "/home/adam/x" begins with the characters of
  // "/home/ada" but is a different folder, so it stays unchanged.
  EXPECT_EQ(SettingsView::abbreviatedPath(QStringLiteral("/home/adam/x"), home),
            QStringLiteral("/home/adam/x"));
  EXPECT_EQ(SettingsView::abbreviatedPath(QStringLiteral("/srv/art"), home),
            QStringLiteral("/srv/art"));
}

class SettingsViewTest : public MenuFixture {
 protected:
  // Shows the window through the commands object and returns the view that object holds; later
  // calls to showSettings must keep returning this same view.
  SettingsView& open() {
    commands.showSettings();
    SettingsView* view = commands.settingsView();
    EXPECT_NE(view, nullptr);
    return *view;
  }

  static QStringList sectionTitles(const SettingsView& view) {
    QStringList result;
    for (const QGroupBox* box : view.findChildren<QGroupBox*>()) result << box->title();
    return result;
  }

  // Read-only line edits are skipped, so index 0 is the prefix and 1 the suffix; QList::value
  // returns nullptr when the index is past the end, which the callers' checks catch.
  static QLineEdit* field(const SettingsView& view, int index) {
    // The prefix and suffix fields are the first two editable ones.
    QList<QLineEdit*> editable;
    for (QLineEdit* edit : view.findChildren<QLineEdit*>())
      if (!edit->isReadOnly()) editable << edit;
    return editable.value(index);
  }

  // The match ignores case, so the same label is still found once the example becomes
  // "Acorn.swift".
  static QLabel* exampleLabel(const SettingsView& view) {
    for (QLabel* label : view.findChildren<QLabel*>())
      if (label->text().contains(QStringLiteral("acorn"), Qt::CaseInsensitive)) return label;
    return nullptr;
  }
};

// Showing the settings again, whether through the commands object or the Edit menu item, must
// raise the existing window and never build a second one.
TEST_F(SettingsViewTest, IsOneWindowRaisedAgain) {
  SettingsView& first = open();
  commands.showSettings();
  EXPECT_EQ(commands.settingsView(), &first);
  EXPECT_TRUE(first.isVisible());
  trigger({"Edit", "Settings…"});
  EXPECT_EQ(commands.settingsView(), &first);
}

TEST_F(SettingsViewTest, TypedPrefixIsStoredAsTypedAndShownSafeInTheExample) {
  SettingsView& view = open();
  QLineEdit* prefix = field(view, 0);
  QLineEdit* suffix = field(view, 1);
  ASSERT_TRUE(prefix && suffix);
  EXPECT_EQ(prefix->placeholderText(), QStringLiteral("None"));
  QLabel* example = exampleLabel(view);
  ASSERT_NE(example, nullptr);
  EXPECT_EQ(example->text(), QStringLiteral("acorn.svg"));

  // The model keeps "a/b" exactly as typed, while the example shows the slash as a hyphen; the
  // suffix ":2" likewise appears as "-2".
  QTest::keyClicks(prefix, QStringLiteral("a/b"));
  EXPECT_EQ(model.filenamePrefix(), QStringLiteral("a/b"));
  EXPECT_EQ(example->text(), QStringLiteral("a-bacorn.svg"));
  QTest::keyClicks(suffix, QStringLiteral(":2"));
  EXPECT_EQ(model.filenameSuffix(), QStringLiteral(":2"));
  EXPECT_EQ(example->text(), QStringLiteral("a-bacorn-2.svg"));

  // The model's changes come back into the fields.
  model.setFilenamePrefix({});
  model.setFilenameSuffix({});
  EXPECT_TRUE(prefix->text().isEmpty());
  EXPECT_EQ(example->text(), QStringLiteral("acorn.svg"));
  // A format chosen in the File menu reaches the example too, which then takes the SwiftUI form
  // with a capital.
  trigger({"File", "Default Export Format", "SwiftUI Shape"});
  EXPECT_EQ(example->text(), QStringLiteral("Acorn.swift"));
}

TEST_F(SettingsViewTest, FormatChoiceAndSavingFollowTheFileMenuBothWays) {
  SettingsView& view = open();
  auto* format = view.findChild<QComboBox*>();
  ASSERT_NE(format, nullptr);
  QStringList rows;
  for (int i = 0; i < format->count(); ++i) rows << format->itemText(i);
  EXPECT_EQ(rows, (QStringList{"SVG", "PDF", "SwiftUI Shape", "Android VectorDrawable",
                               "React Component", "Xcode Image Set"}));

  trigger({"File", "Default Export Format", "PDF"});
  EXPECT_EQ(format->currentText(), QStringLiteral("PDF"));

  format->setFocus();
  // With PDF selected, one press of Down moves to the next row, "SwiftUI Shape", which must set
  // the model and check the matching menu item.
  QTest::keyClick(format, Qt::Key_Down);
  EXPECT_EQ(model.exportFormat(), ExportFormat::swiftUI);
  EXPECT_TRUE(action({"File", "Default Export Format", "SwiftUI Shape"})->isChecked());

  auto* save = view.findChild<QCheckBox*>();
  ASSERT_NE(save, nullptr);
  // Clicks 8 pixels in from the left edge at half the height, where the box itself is drawn rather
  // than its text.
  QTest::mouseClick(save, Qt::LeftButton, {}, QPoint(8, save->height() / 2));
  EXPECT_TRUE(model.saveNextToOriginals());
  EXPECT_TRUE(action({"File", "Save Next to Originals"})->isChecked());
  // The menu item toggles the setting back off, and the check box must follow.
  trigger({"File", "Save Next to Originals"});
  EXPECT_FALSE(save->isChecked());
}

TEST_F(SettingsViewTest, TheFormatTakesTheWheelOnlyWithTheFocus) {
  SettingsView& view = open();
  auto* format = view.findChild<QComboBox*>();
  ASSERT_NE(format, nullptr);
  // Builds one notch of downward wheel movement (angle delta -120) at the centre of the combo box
  // and delivers it at once through notify, so its effect can be checked on the next line without
  // running the event loop.
  const auto wheel = [format] {
    const QPointF at = QPointF(format->rect().center());
    QWheelEvent event(at, format->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // As from the mouse, not from the program.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(format, &event);
  };
  view.activateWindow();
  QLineEdit* prefix = field(view, 0);
  prefix->setFocus();
  // Focus changes arrive through the event loop, so the wheel is sent only once the prefix field
  // really holds the focus.
  ASSERT_TRUE(processEventsUntil([&] { return prefix->hasFocus(); }));
  // Without focus the combo box must let the wheel pass, leaving the format on SVG.
  wheel();
  EXPECT_EQ(model.exportFormat(), ExportFormat::svg);
  EXPECT_EQ(format->currentText(), QStringLiteral("SVG"));

  format->setFocus();
  ASSERT_TRUE(processEventsUntil([&] { return format->hasFocus(); }));
  // With focus, the same notch moves the format from SVG to PDF.
  wheel();
  EXPECT_EQ(model.exportFormat(), ExportFormat::pdf);
}

TEST_F(SettingsViewTest, RememberedFoldersAreListedAndForgotten) {
  SettingsView& view = open();
  const QStringList fourSections{"Export", "Saving", "File Names", "File Manager Action"};
  EXPECT_EQ(sectionTitles(view), fourSections);
  const int shortHeight = view.height();

  QTemporaryDir first, second;
  model.folderAccess().storeBookmark(first.path());
  model.folderAccess().storeBookmark(second.path());
  // Storing folders adds a fifth section after the four fixed ones, and the window grows to fit
  // it.
  EXPECT_EQ(sectionTitles(view), fourSections + QStringList{"Folders Sketchloom Can Save In"});
  EXPECT_GT(view.height(), shortHeight);
  QList<QPushButton*> forget;
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Forget")) forget << button;
  ASSERT_EQ(forget.size(), 2);

  const QStringList before = model.folderAccess().folders();
  QTest::mouseClick(forget[0], Qt::LeftButton);
  // Forgetting the first listed folder removes just that folder and keeps the others in the same
  // order.
  EXPECT_EQ(model.folderAccess().folders(), before.mid(1));
  // The Forget buttons are looked up again, so the test doesn't rely on the earlier button objects
  // still existing after the list updates.
  forget.clear();
  for (QPushButton* button : view.findChildren<QPushButton*>())
    if (button->text() == QStringLiteral("Forget")) forget << button;
  ASSERT_EQ(forget.size(), 1);
  QTest::mouseClick(forget[0], Qt::LeftButton);
  EXPECT_TRUE(model.folderAccess().folders().isEmpty());
  // Once no folder is left, the folder section disappears and the window returns to its first
  // height.
  EXPECT_EQ(sectionTitles(view), fourSections);
  EXPECT_EQ(view.height(), shortHeight);
}

}  // namespace
}  // namespace sketchloom::testing
