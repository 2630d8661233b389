// Paste through the application's real clipboard (offscreen platform): file
// URLs come in as files, image data as numbered "Pasted Image"s.

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "IntakeFixture.h"

namespace sketchloom {
namespace {

using testing::IntakeFixture;

// Encodes a width×2 image in the given format; a format Qt cannot write fails the test through
// EXPECT_TRUE.
QByteArray encoded(int width, const char* format) {
  QImage image(width, 2, QImage::Format_ARGB32);
  image.fill(QColor(20, 160, 90));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return bytes;
}

class PasteTest : public IntakeFixture {
 protected:
  // The clipboard belongs to the whole application, so each test clears it to keep its data from
  // reaching the next test.
  ~PasteTest() override { clipboard().clear(); }

  static QClipboard& clipboard() { return *QGuiApplication::clipboard(); }

  // Puts data on the clipboard as a copy in another application would.
  static void copy(const std::function<void(QMimeData&)>& fill) {
    // Allocated with new because setMimeData takes ownership of the data.
    auto* data = new QMimeData;
    fill(*data);
    clipboard().setMimeData(data);
  }

  static void copyPNG(int width = 5) {
    copy([&](QMimeData& data) { data.setData("image/png", encoded(width, "PNG")); });
  }

  // True when the model took something from the clipboard.
  bool paste() { return model.paste(clipboard()); }
};

// The folder is expanded and its entries sorted so b2 comes before b10, notes.txt is left out and
// the web URL is ignored; single.png comes last, as copied.
TEST_F(PasteTest, FileURLsAreAddedLikeDroppedFiles) {
  for (const char* name : {"b10.png", "b2.png", "notes.txt"})
    writePNG(QStringLiteral("folder/") + QLatin1String(name));
  const QUrl file = writePNG("single.png");
  copy([&](QMimeData& data) {
    data.setUrls({url("folder"), file, QUrl("https://example.com/web.png")});
  });

  EXPECT_TRUE(paste());
  ASSERT_TRUE(waitForIntake(model));
  EXPECT_EQ(names(), (QStringList{"b2", "b10", "single"}));
  EXPECT_EQ(undo().undoText(), "Add Images");
  // Each added file is recorded as recent.
  EXPECT_EQ(model.recentImages().entries().size(), 3);
  EXPECT_EQ(model.items()[2]->url(), file);

  // The same files again: already open, nothing new, yet the paste was taken.
  const int steps = undo().stack().count();
  // Still true: the URLs were usable, though every file was already open and no step is pushed.
  EXPECT_TRUE(paste());
  ASSERT_TRUE(waitForIntake(model));
  EXPECT_EQ(names().size(), 3);
  EXPECT_EQ(undo().stack().count(), steps);
}

TEST_F(PasteTest, UnreadableFilesAreReportedByIntake) {
  const QUrl broken = writeBytes("broken.png", "not a png");
  copy([&](QMimeData& data) { data.setUrls({broken}); });
  EXPECT_TRUE(paste());
  ASSERT_TRUE(waitForIntake(model));
  // The failure is reported through the alert, and nothing is added.
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read broken.png."));
  EXPECT_TRUE(model.items().empty());
}

TEST_F(PasteTest, ImageDataBecomesAPastedImage) {
  // The text file's URL offers nothing to add, so the picture is pasted.
  const QUrl text = writeBytes("notes.txt", "hello");
  // Both a URL and PNG bytes are offered; the URL leads to no image, so the bytes are used.
  copy([&](QMimeData& data) {
    data.setUrls({text});
    data.setData("image/png", encoded(6, "PNG"));
  });

  EXPECT_TRUE(paste());
  ASSERT_EQ(names(), QStringList{"Pasted Image"});
  const AppModel::ItemPointer pasted = model.items()[0];
  EXPECT_FALSE(pasted->url());
  EXPECT_EQ(pasted->bitmap().width(), 6);
  EXPECT_EQ(selectedNames(), QStringList{"Pasted Image"});
  // A paste gets its own step name, distinct from "Add Images".
  EXPECT_EQ(undo().undoText(), "Paste Image");
  // Not a file: nothing recorded as recent.
  EXPECT_TRUE(model.recentImages().entries().isEmpty());
  // After the scheduler settles, the pasted image has been traced.
  settle();
  EXPECT_TRUE(pasted->result());
}

TEST_F(PasteTest, PNGGoesBeforeTIFFAndABrokenEntryFallsThrough) {
  // PNG wins over TIFF whatever order the data was set in.
  copy([&](QMimeData& data) {
    data.setData("image/tiff", encoded(7, "TIFF"));
    data.setData("image/png", encoded(6, "PNG"));
  });
  ASSERT_TRUE(AppModel::pasteboardImage(*clipboard().mimeData()));
  EXPECT_EQ(AppModel::pasteboardImage(*clipboard().mimeData())->bitmap.width(), 6);

  // Unparseable PNG bytes are skipped and the TIFF is used.
  copy([&](QMimeData& data) {
    data.setData("image/png", "not a png");
    data.setData("image/tiff", encoded(7, "TIFF"));
  });
  ASSERT_TRUE(AppModel::pasteboardImage(*clipboard().mimeData()));
  EXPECT_EQ(AppModel::pasteboardImage(*clipboard().mimeData())->bitmap.width(), 7);

  // Any other picture the clipboard offers: one Qt already holds decoded, or
  // bytes of another image type.
  QImage image(9, 2, QImage::Format_RGB32);
  image.fill(Qt::yellow);
  copy([&](QMimeData& data) { data.setImageData(image); });
  ASSERT_TRUE(AppModel::pasteboardImage(*clipboard().mimeData()));
  EXPECT_EQ(AppModel::pasteboardImage(*clipboard().mimeData())->bitmap.width(), 9);

  copy([&](QMimeData& data) { data.setData("image/bmp", encoded(3, "BMP")); });
  ASSERT_TRUE(AppModel::pasteboardImage(*clipboard().mimeData()));
  EXPECT_EQ(AppModel::pasteboardImage(*clipboard().mimeData())->bitmap.width(), 3);
}

// Text plus broken PNG bytes: paste returns false with no alert, unlike a broken file URL, and
// pushes no step.
TEST_F(PasteTest, NothingUsableChangesNothing) {
  copy([&](QMimeData& data) {
    data.setText("just text");
    data.setData("image/png", "broken");
  });
  EXPECT_FALSE(paste());
  EXPECT_TRUE(model.items().empty());
  EXPECT_FALSE(model.alertMessage());
  EXPECT_FALSE(undo().canUndo());

  clipboard().clear();
  EXPECT_FALSE(paste());
  // A null mime data pointer is refused too.
  EXPECT_FALSE(model.paste(static_cast<const QMimeData*>(nullptr)));
}

// Numbering takes the lowest free number: after "Pasted Image 2" is removed, the next paste takes
// 2 again and is appended at the end, and the one after takes 4.
TEST_F(PasteTest, NamesAreNumberedFillingGaps) {
  copyPNG();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(paste());
  EXPECT_EQ(names(), (QStringList{"Pasted Image", "Pasted Image 2", "Pasted Image 3"}));

  model.removeItems({model.items()[1]->id()});
  ASSERT_TRUE(paste());
  EXPECT_EQ(names(), (QStringList{"Pasted Image", "Pasted Image 3", "Pasted Image 2"}));
  ASSERT_TRUE(paste());
  EXPECT_EQ(names().last(), "Pasted Image 4");
}

TEST_F(PasteTest, AnOpenFileNamedPastedImageTakesTheName) {
  // The file's name without its extension, "Pasted Image", holds the unnumbered name, so the first
  // paste is numbered 2.
  addAndWait({writePNG("Pasted Image.png")});
  EXPECT_EQ(model.nextPastedImageName(), "Pasted Image 2");
  copyPNG();
  ASSERT_TRUE(paste());
  EXPECT_EQ(names(), (QStringList{"Pasted Image", "Pasted Image 2"}));
}

TEST_F(PasteTest, UndoAndRedoOfAPaste) {
  addAndWait({writePNG("a.png")});
  copyPNG();
  ASSERT_TRUE(paste());
  const AppModel::ItemPointer pasted = model.items()[1];

  // Undo removes the paste and returns the selection to the image selected before it.
  undo().undo();
  EXPECT_EQ(names(), QStringList{"a"});
  EXPECT_EQ(selectedNames(), QStringList{"a"});
  EXPECT_EQ(undo().redoText(), "Paste Image");

  undo().redo();
  ASSERT_EQ(model.items().size(), 2u);
  // Redo reinserts the same item object, not a new copy.
  EXPECT_EQ(model.items()[1], pasted);
}

}  // namespace
}  // namespace sketchloom
