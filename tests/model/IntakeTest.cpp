// Image intake over real files: which files count, how folders expand, what
// is skipped, what is reported, and what one addition leaves behind.

#include <sys/stat.h>
#include <sys/types.h>

#include <QLocale>

#include "HandMadePNG.h"
#include "IntakeFixture.h"
#include "ScarceMemory.h"
#include "export/FilePaths.h"

namespace sketchloom {
namespace {

using testing::IntakeFixture;

QStringList fileNames(const QList<QUrl>& urls) {
  QStringList list;
  for (const QUrl& url : urls) list.append(lastPathComponent(url.toLocalFile()));
  return list;
}

// Runs the body with QLocale() answering `locale`, as a process started with
// that language (or, for the C locale, without LANG) sees it.
class DefaultLocale {
 public:
  explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
  ~DefaultLocale() { QLocale::setDefault(saved_); }

 private:
  QLocale saved_;
};

class IntakeTest : public IntakeFixture {
 protected:
  // A folder of every kind of entry: images in mixed case and numbering,
  // a hidden image, a text file and a subfolder whose name looks like an image.
  QUrl exampleFolder() {
    for (const char* name : {"a.png", "B.png", "a10.png", "a2.png", ".hidden.png"})
      writePNG(QStringLiteral("folder/") + QLatin1String(name));
    writeBytes("folder/notes.txt", "notes");
    QDir().mkpath(path("folder/sub.png"));
    return url("folder");
  }
};

TEST_F(IntakeTest, FolderExpandsOneLevelInFileManagerOrder) {
  const QUrl folder = exampleFolder();
  const QStringList expected{"a.png", "a2.png", "a10.png", "B.png", "sub.png"};
  EXPECT_EQ(fileNames(AppModel::imageURLs(folder)), expected);
  {
    // Without LANG the C locale would drop numeric order: it sorts as English.
    DefaultLocale c(QLocale::c());
    EXPECT_EQ(fileNames(AppModel::imageURLs(folder)), expected);
  }
  {
    DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(fileNames(AppModel::imageURLs(folder)), expected);
  }
}

TEST_F(IntakeTest, AddingAFolderLoadsItsImagesAndReportsTheSubfolder) {
  addAndWait({exampleFolder()});

  EXPECT_EQ(names(), (QStringList{"a", "a2", "a10", "B"}));
  EXPECT_EQ(selectedNames(), QStringList{"a"});
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read sub.png."));
  EXPECT_EQ(undo().undoText(), "Add Images");
  // The items keep their files' URLs and decoded pictures.
  EXPECT_EQ(model.items()[0]->url(), url("folder/a.png"));
  EXPECT_EQ(model.items()[0]->bitmap().width(), 4);
}

TEST_F(IntakeTest, AlertJoinsTheNamesWithAnd) {
  const struct {
    QStringList files;
    QString alert;
  } cases[] = {
      {{"one.png"}, "Couldn't read one.png."},
      {{"one.png", "two.png"}, "Couldn't read one.png and two.png."},
      {{"one.png", "two.png", "three.png"}, "Couldn't read one.png, two.png, and three.png."},
  };
  for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    DefaultLocale scoped(locale);
    for (const auto& row : cases) {
      QList<QUrl> urls;
      for (const QString& file : row.files) urls.append(writeBytes(file, "not an image"));
      model.setAlertMessage(std::nullopt);
      addAndWait(urls);
      EXPECT_EQ(model.alertMessage(), row.alert) << locale.name().toStdString();
    }
  }
  // Nothing was added, so nothing can be undone.
  EXPECT_TRUE(model.items().empty());
  EXPECT_FALSE(undo().canUndo());
}

// A picture whose tracing would not fit in the memory left is turned away
// before it is decoded, and the one alert says so; the rest of the addition
// goes in. Its header promises pixels it does not hold: decoded, it would be
// unreadable.
TEST_F(IntakeTest, APictureTooLargeForTheMemoryLeftIsSaidSo) {
  const testing::ScarceMemory scarce(300 * 300 * ImageDecoder::previewBytesPerPixel);
  const struct {
    QStringList files;
    QString alert;
  } cases[] = {
      {{"poster.png"},
       QString::fromUtf8(
           "\u201Cposter.png\u201D is too large to trace with the memory available.")},
      {{"poster.png", "broken.png", "map.png"},
       QString::fromUtf8("Couldn't read broken.png. \u201Cposter.png\u201D and \u201Cmap.png\u201D "
                         "are too large to trace with the memory available.")},
  };
  for (const auto& row : cases) {
    QList<QUrl> urls{writePNG("small.png")};
    for (const QString& file : row.files)
      urls.append(writeBytes(file, file == "broken.png" ? QByteArray("not an image")
                                                        : testing::pngHeaderOnly(2000, 2000)));
    model.clearImages();
    model.setAlertMessage(std::nullopt);
    addAndWait(urls);
    EXPECT_EQ(names(), QStringList{"small"});
    EXPECT_EQ(model.alertMessage(), row.alert);
  }
}

TEST_F(IntakeTest, DuplicatesAreLoadedOnceAndReportedOnce) {
  const QUrl a = writePNG("folder/a.png");
  const QUrl broken = writeBytes("folder/broken.png", "no png");
  // Directly, through the folder, and through a path that only standardizes
  // to the same file.
  const QUrl roundabout = QUrl::fromLocalFile(path("folder/../folder/a.png"));
  addAndWait({a, url("folder"), roundabout, broken});

  EXPECT_EQ(names(), QStringList{"a"});
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read broken.png."));
  EXPECT_EQ(undo().undoText(), "Add Image");

  // Adding an open file again changes nothing at all.
  model.setAlertMessage(std::nullopt);
  const QUrl b = writePNG("b.png");
  addAndWait({b});
  model.setSelection({model.items()[0]->id()});
  const int steps = undo().stack().count();
  addAndWait({roundabout, a});
  EXPECT_EQ(names(), (QStringList{"a", "b"}));
  EXPECT_EQ(selectedNames(), QStringList{"a"});
  EXPECT_EQ(undo().stack().count(), steps);
  EXPECT_FALSE(model.alertMessage());
}

TEST_F(IntakeTest, WhatCountsAsAnImageIsDecidedByName) {
  writeBytes("notes.txt", "text");
  writeBytes("archive", "no extension");
  const QUrl hidden = writePNG(".hidden.png");
  const QUrl upper = writeBytes("photo.JPG", "broken jpeg");

  EXPECT_TRUE(AppModel::isSupportedImage("x.PNG"));
  EXPECT_TRUE(AppModel::isSupportedImage("/a/.hidden.png"));
  EXPECT_FALSE(AppModel::isSupportedImage("/a/.png"));
  EXPECT_FALSE(AppModel::isSupportedImage("/a/png"));
  EXPECT_FALSE(AppModel::isSupportedImage("notes.txt"));

  // Unknown extensions are passed over without a word; a hidden image handed
  // directly is taken; a broken file is reported by its name as it is.
  addAndWait({url("notes.txt"), url("archive"), hidden, upper});
  EXPECT_EQ(names(), QStringList{".hidden"});
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read photo.JPG."));

  model.setAlertMessage(std::nullopt);
  addAndWait({url("notes.txt")});
  EXPECT_FALSE(model.alertMessage());
  addAndWait({});
  EXPECT_EQ(names(), QStringList{".hidden"});
  EXPECT_FALSE(model.alertMessage());
}

TEST_F(IntakeTest, AFifoNamedLikeAnImageIsReportedNotOpened) {
  // Opening a FIFO blocks until a writer comes: if intake opened it, this
  // test would hang.
  QDir().mkpath(path("pipes"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipes/x.png")).constData(), 0600), 0);
  const QUrl image = writePNG("pipes/y.png");

  addAndWait({url("pipes/x.png")});
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read x.png."));
  EXPECT_TRUE(model.items().empty());

  // Also when it comes through its folder, next to a real image.
  model.setAlertMessage(std::nullopt);
  addAndWait({url("pipes")});
  EXPECT_EQ(names(), QStringList{"y"});
  EXPECT_EQ(model.alertMessage(), QString("Couldn't read x.png."));
  EXPECT_EQ(model.items()[0]->url(), image);
}

TEST_F(IntakeTest, OneStepNamedByTheNumberOfNewImages) {
  addAndWait({writePNG("one.png")});
  EXPECT_EQ(undo().undoText(), "Add Image");
  EXPECT_EQ(selectedNames(), QStringList{"one"});

  addAndWait({writePNG("two.png"), writePNG("three.png")});
  EXPECT_EQ(undo().undoText(), "Add Images");
  EXPECT_EQ(names(), (QStringList{"one", "two", "three"}));
  EXPECT_EQ(selectedNames(), QStringList{"two"});
  EXPECT_EQ(undo().stack().count(), 2);

  // One already open and one unreadable: one new image, "Add Image".
  addAndWait({url("one.png"), writeBytes("bad.png", "x"), writePNG("four.png")});
  EXPECT_EQ(undo().undoText(), "Add Image");

  undo().undo();
  EXPECT_EQ(names(), (QStringList{"one", "two", "three"}));
  EXPECT_EQ(selectedNames(), QStringList{"two"});
}

TEST_F(IntakeTest, NewImagesAreTracedOnceTheyAreInTheList) {
  int tracingWhenInserted = -1;
  QObject::connect(&model, &AppModel::itemsChanged, &model, [&] {
    tracingWhenInserted = int(std::count_if(model.items().begin(), model.items().end(),
                                            [](const auto& item) { return item->isTracing(); }));
  });
  model.addImages({writePNG("a.png", 5), writePNG("b.png", 7)});
  // The call only hands the files to the decoders.
  EXPECT_TRUE(model.items().empty());
  EXPECT_TRUE(model.isAddingImages());
  ASSERT_TRUE(waitForIntake(model));
  // Inserted first, traced only after the insertion.
  EXPECT_EQ(tracingWhenInserted, 0);
  settle();
  for (const AppModel::ItemPointer& item : model.items()) {
    ASSERT_TRUE(item->result());
    EXPECT_EQ(item->tracedOptions(), model.traceOptions());
  }
}

TEST_F(IntakeTest, NewFilesAreRecordedAsRecentImages) {
  addAndWait({writePNG("first.png"), writePNG("second.png"), writeBytes("bad.png", "x")});
  const QList<RecentImages::Entry>& entries = model.recentImages().entries();
  ASSERT_EQ(entries.size(), 2);
  // The last file of the call ends on top; the unreadable one is not recorded.
  EXPECT_EQ(entries[0].path, standardizedPath(path("second.png")));
  EXPECT_EQ(entries[1].path, standardizedPath(path("first.png")));
  // And they are stored.
  EXPECT_TRUE(ini.open()->contains(RecentImages::storeKey));
}

TEST_F(IntakeTest, OpenRecentSelectsAnOpenImageOrAddsTheFile) {
  addAndWait({writePNG("a.png"), writePNG("b.png"), writePNG("c.png")});
  const RecentImages::Entry b = model.recentImages().entries()[1];
  ASSERT_EQ(lastPathComponent(b.path), "b.png");

  const int steps = undo().stack().count();
  model.openRecent(b.path, b.bookmark);
  EXPECT_EQ(selectedNames(), QStringList{"b"});
  EXPECT_EQ(undo().stack().count(), steps);

  // Closed, it comes back as a new image on top of the recent list.
  model.removeItems({model.items()[1]->id()});
  model.openRecent(b.path, b.bookmark);
  ASSERT_TRUE(waitForIntake(model));
  EXPECT_EQ(names(), (QStringList{"a", "c", "b"}));
  EXPECT_EQ(selectedNames(), QStringList{"b"});
  EXPECT_EQ(model.recentImages().entries()[0].path, b.path);
}

TEST_F(IntakeTest, OpenRecentOfAMissingFileSaysSoAndForgetsIt) {
  addAndWait({writePNG("gone.png"), writePNG("kept.png")});
  model.clearImages();
  const RecentImages::Entry gone = model.recentImages().entries()[1];
  ASSERT_TRUE(QFile::remove(gone.path));

  model.openRecent(gone.path, gone.bookmark);
  EXPECT_EQ(model.alertMessage(),
            QString("\u201cgone.png\u201d can't be found. It may have been moved or deleted."));
  ASSERT_EQ(model.recentImages().entries().size(), 1);
  EXPECT_EQ(lastPathComponent(model.recentImages().entries()[0].path), "kept.png");
  EXPECT_TRUE(model.items().empty());
}

}  // namespace
}  // namespace sketchloom
