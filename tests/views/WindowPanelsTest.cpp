// The window's panels and alerts: each opens from its model state, does its
// work through the model, and clears that state however it closes.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "WindowFixture.h"
#include "views/WindowPanels.h"

namespace sketchloom::testing {
namespace {

// Collects every path list passed to reveal, so a test can wait until a folder export has finished
// and been handed on, without opening anything outside the test.
class RecordingRevealer final : public FileRevealer {
 public:
  void reveal(const QStringList& paths) override { revealed.append(paths); }
  QStringList revealed;
};

class WindowPanelsTest : public WindowFixture {
 protected:
  // The revealer is installed in the constructor, before any test shows the window or starts an
  // export.
  WindowPanelsTest() { model.setFileRevealer(revealer); }

  WindowPanels& panels() { return *window->panels(); }

  // A shared pointer lets the test keep reading revealed after the model has been given the same
  // object.
  std::shared_ptr<RecordingRevealer> revealer = std::make_shared<RecordingRevealer>();
};

// Two files and a folder picked together become one intake of three images and one undo step.
TEST_F(WindowPanelsTest, ChosenFilesAndFoldersArriveInOneBatch) {
  show();
  const QUrl first = writePNG("one.png", 4);
  const QUrl second = writePNG("two.png", 5);
  writePNG("folder/three.png", 6);
  model.setShowingImporter(true);
  // Setting the flag asks the dialog stub exactly once, and answering clears the flag.
  ASSERT_EQ(dialogs->imageRequests, 1);
  dialogs->answerImages({first, second, url("folder")});
  EXPECT_FALSE(model.showingImporter());
  ASSERT_TRUE(waitForIntake(model));
  // The files come in the order given, followed by the image found inside the folder.
  EXPECT_EQ(names(), (QStringList{"one", "two", "three"}));
  EXPECT_EQ(undo().stack().count(), 1);

  // Cancelled: nothing added, nothing said, and it opens again next time.
  model.setShowingImporter(true);
  dialogs->answerImages({});
  EXPECT_FALSE(model.showingImporter());
  EXPECT_EQ(model.items().size(), 3u);
  EXPECT_FALSE(model.alertMessage());
  model.setShowingImporter(true);
  // The third request comes from this reopening after the first pick and the cancelled one, which
  // shows that clearing the flag on cancel lets the importer open again.
  EXPECT_EQ(dialogs->imageRequests, 3);
}

// Exporting items with no folder chosen yet queues a pending folder export and raises the picker.
TEST_F(WindowPanelsTest, TheFolderPickerRunsTheWaitingBatchOrLeavesIt) {
  show();
  const auto items = addTraced({"a", "b"});
  model.exportItems(items);
  ASSERT_TRUE(model.showingFolderPicker());
  ASSERT_EQ(dialogs->folderRequests, 1);

  // Cancelled: the batch stays waiting, nothing is written or said.
  dialogs->answerFolder(std::nullopt);
  EXPECT_FALSE(model.showingFolderPicker());
  // The two queued ids survive the cancel, so reopening the picker can still write them.
  EXPECT_EQ(model.pendingFolderExport().ids.size(), 2);
  EXPECT_FALSE(model.alertMessage());

  model.setShowingFolderPicker(true);
  ASSERT_EQ(dialogs->folderRequests, 2);
  const QString folder = path("out");
  QDir().mkpath(folder);
  dialogs->answerFolder(folder);
  EXPECT_FALSE(model.showingFolderPicker());
  // Writing runs asynchronously, so events are pumped until both files exist and the revealer has
  // been handed their paths.
  ASSERT_TRUE(processEventsUntil([&] {
    return QDir(folder).entryList(QDir::Files).size() == 2 && !revealer->revealed.isEmpty();
  }));
  // File names come from the item names with the .svg extension.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"a.svg", "b.svg"}));
}

// An ExportFile carries the bytes, a suggested file name and a MIME type, and setting it asks the
// save dialog with that name and type.
TEST_F(WindowPanelsTest, TheSaveDialogWritesTheDocumentAndClearsIt) {
  show();
  const ExportFile document{QByteArray("<svg/>"), QStringLiteral("Acorn.jsx"),
                            QStringLiteral("text/jsx")};
  model.setExportDocument(document);
  ASSERT_EQ(dialogs->saveRequests.size(), 1u);
  EXPECT_EQ(dialogs->saveRequests[0].fileName, QStringLiteral("Acorn.jsx"));
  EXPECT_EQ(dialogs->saveRequests[0].mimeType, QStringLiteral("text/jsx"));
  const QString target = path("chosen.jsx");
  dialogs->answerSave(target);
  EXPECT_FALSE(model.exportDocument());
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The bytes are written unchanged, whatever the chosen name's extension says.
  EXPECT_EQ(written.readAll(), QByteArray("<svg/>"));
  EXPECT_FALSE(model.alertMessage()) << "no message on success";

  // Cancelled: cleared, so the next export opens the dialog again.
  model.setExportDocument(document);
  dialogs->answerSave(std::nullopt);
  EXPECT_FALSE(model.exportDocument());
  EXPECT_FALSE(model.alertMessage());
  model.setExportDocument(document);
  // Three requests so far: the saved one, the cancelled one and this one.
  EXPECT_EQ(dialogs->saveRequests.size(), 3u);

  // A failure is shown in the alert: a file stands where a folder should be.
  writeBytes("blocker", "x");
  // A path under a plain file cannot be created, so the write fails; the document is still cleared
  // and the failure is set as a non-empty alert.
  dialogs->answerSave(path("blocker/chosen.jsx"));
  EXPECT_FALSE(model.exportDocument());
  ASSERT_TRUE(model.alertMessage());
  EXPECT_FALSE(model.alertMessage()->isEmpty());
}

// Save is enabled only when the name holds a character that is not whitespace; tab, newline and
// no-break space all count as blank, and spaces around a visible character still enable it.
TEST_F(WindowPanelsTest, SaveIsEnabledExactlyForANameWithAVisibleCharacter) {
  show();
  model.beginSavePreset();
  ASSERT_TRUE(panels().savePresetPrompt());
  EXPECT_TRUE(panels().savePresetPrompt()->isVisible());
  struct Case {
    QString name;
    bool enabled;
  };
  const Case cases[] = {{"", false},        {"   ", false}, {" \t ", false},      {"\n", false},
                        {"\u00a0 ", false}, {" a ", true},  {"Thin Lines", true}, {".", true}};
  for (const Case& c : cases) {
    model.setNewPresetName(c.name);
    // Setting the name in the model shows the same text in the field.
    EXPECT_EQ(panels().savePresetNameField()->text(), c.name);
    EXPECT_EQ(panels().savePresetSaveButton()->isEnabled(), c.enabled) << c.name.toStdString();
  }
  // Typing writes the model and enables Save as it goes.
  panels().savePresetNameField()->clear();
  model.setNewPresetName(QString());
  QTest::keyClicks(panels().savePresetNameField(), QStringLiteral("  Mine "));
  // The model keeps the name untrimmed while it is typed.
  EXPECT_EQ(model.newPresetName(), QStringLiteral("  Mine "));
  EXPECT_TRUE(panels().savePresetSaveButton()->isEnabled());
}

// Saving trims " Thin " to "Thin" before storing the preset.
TEST_F(WindowPanelsTest, SavingAndCancellingThePromptCloseIt) {
  show();
  model.beginSavePreset();
  QTest::keyClicks(panels().savePresetNameField(), QStringLiteral(" Thin "));
  QTest::mouseClick(panels().savePresetSaveButton(), Qt::LeftButton);
  EXPECT_FALSE(model.showingSavePreset());
  ASSERT_EQ(model.userPresets().size(), 1u);
  EXPECT_EQ(model.userPresets()[0].name, QStringLiteral("Thin"));
  // The prompt is removed through a deferred delete, so posted events and deferred deletes are run
  // before checking that it is gone.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(panels().savePresetPrompt());

  // The name field opens with the matching user preset's name.
  model.beginSavePreset();
  ASSERT_TRUE(panels().savePresetPrompt());
  EXPECT_EQ(panels().savePresetNameField()->text(), QStringLiteral("Thin"));
  QTest::mouseClick(panels().savePresetCancelButton(), Qt::LeftButton);
  EXPECT_FALSE(model.showingSavePreset());
  EXPECT_EQ(model.userPresets().size(), 1u);
  // Cancelling closes the prompt but leaves the name in the model.
  EXPECT_EQ(model.newPresetName(), QStringLiteral("Thin")) << "the text stays after closing";

  // Escape closes it too.
  model.beginSavePreset();
  // Escape pressed in the name field closes the prompt in the same way as Cancel.
  QTest::keyClick(panels().savePresetNameField(), Qt::Key_Escape);
  EXPECT_FALSE(model.showingSavePreset());
}

// The alert exists only while there is a message; its main text is fixed and the message goes into
// the informative text, escaped so markup shows as literal characters.
TEST_F(WindowPanelsTest, TheAlertShowsTheMessageVerbatimUntilOK) {
  show();
  EXPECT_FALSE(panels().alert()) << "no message, no alert";
  model.setAlertMessage(QStringLiteral("Couldn't read <b>a.png</b>."));
  ASSERT_TRUE(panels().alert());
  QMessageBox* alert = panels().alert();
  EXPECT_TRUE(alert->isVisible());
  EXPECT_TRUE(alert->text().contains(QStringLiteral("Something went wrong")));
  EXPECT_EQ(alert->informativeText(), QStringLiteral("Couldn't read &lt;b&gt;a.png&lt;/b&gt;."));

  // A newer message replaces the text of the one shown.
  model.setAlertMessage(QStringLiteral("Second."));
  // The open box is reused and only its text is replaced.
  EXPECT_EQ(panels().alert(), alert);
  EXPECT_EQ(alert->informativeText(), QStringLiteral("Second."));

  ASSERT_EQ(alert->buttons().size(), 1);
  EXPECT_EQ(alert->buttons()[0]->text(), QStringLiteral("OK"));
  // Clicking the only button clears the model's message, and the alert hides.
  QTest::mouseClick(alert->buttons()[0], Qt::LeftButton);
  EXPECT_FALSE(model.alertMessage());
  EXPECT_FALSE(alert->isVisible());
}

}  // namespace
}  // namespace sketchloom::testing
