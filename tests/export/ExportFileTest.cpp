#include "export/ExportFile.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <system_error>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace sketchloom {
namespace {

TEST(ExportFileTest, ContentTypesFollowTheFormats) {
  EXPECT_EQ(ExportFile::readableContentTypes(), QStringList{"image/svg+xml"});
  const QStringList& writable = ExportFile::writableContentTypes();
  ASSERT_EQ(writable.size(), 6);
  for (std::size_t i = 0; i < ExportFormat::allCases.size(); ++i)
    EXPECT_EQ(writable[qsizetype(i)].toStdString(), ExportFormat::allCases[i].contentType());
  EXPECT_EQ(writable.front(), "image/svg+xml");
  EXPECT_EQ(writable.back(), "inode/directory");
}

TEST(ExportFileTest, WritesExactlyItsBytesUnderTheChosenName) {
  // Binary bytes with a NUL inside: the length comes from the array, not
  // from the text.
  static const char bytes[] = "%PDF-1.5\n\x00\x01\xff binary\r\n%%EOF\n";
  const QByteArray pdf(bytes, sizeof bytes - 1);
  ASSERT_EQ(pdf.size(), 27);
  const ExportFile file{pdf, QStringLiteral("logo.pdf"), QStringLiteral("application/pdf")};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("chosen name.pdf"));
  QFile existing(path);
  existing.open(QIODevice::WriteOnly);
  existing.write("an older, longer file that the user agreed to replace");
  existing.close();

  EXPECT_EQ(file.write(path), std::nullopt);
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), pdf);

  const FileWrapper wrapper = file.fileWrapper();
  EXPECT_TRUE(wrapper.isRegularFile());
  EXPECT_FALSE(wrapper.preferredFilename.has_value());
  EXPECT_EQ(wrapper.contents, Bytes(pdf.begin(), pdf.end()));
}

TEST(ExportFileTest, AFailedWriteGivesTheReasonAndLeavesNothing) {
  QTemporaryDir dir;
  const QString inFile = dir.filePath(QStringLiteral("file"));
  QFile(inFile).open(QIODevice::WriteOnly);
  const ExportFile file{"x", "x.svg", "image/svg+xml"};
  const auto error = file.write(inFile + QStringLiteral("/x.svg"));  // a file where a folder is
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(error->isEmpty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
            QStringList{"file"});
}

// Files a process may write grow no larger than this while it lives: a write
// past it fails as a full disk does, with EFBIG instead of ENOSPC.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = ::signal(SIGXFSZ, SIG_IGN);  // else the signal ends the process
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_;
};

// A save that fails names the file and gives the system's reason, as a folder
// batch does, and leaves nothing behind.
TEST(ExportFileTest, AFailedSaveSaysWhichFileAndTheSystemsReason) {
  struct Case {
    const char* what;
    QString name;  // chosen in the dialog, in the test's folder
    int error;     // the reason expected
    std::function<void(const QDir&)> setUp;
  };
  const Case cases[] = {
      {"a file where a folder is", "file/x.svg", ENOTDIR,
       [](const QDir& dir) { QFile(dir.filePath("file")).open(QIODevice::WriteOnly); }},
      {"a missing folder", "missing/x.svg", ENOENT, [](const QDir&) {}},
      {"a name too long", QString(300, QLatin1Char('n')) + ".svg", ENAMETOOLONG,
       [](const QDir&) {}},
  };
  const ExportFile file{QByteArray(4096, 'x'), "x.svg", "image/svg+xml"};
  for (const Case& c : cases) {
    QTemporaryDir dir;
    c.setUp(QDir(dir.path()));
    const QStringList before =
        QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
    const auto error = file.write(dir.filePath(c.name));
    const QString expected = "Couldn't save " + QFileInfo(c.name).fileName() + ": " +
                             QString::fromStdString(std::generic_category().message(c.error));
    EXPECT_EQ(error, expected) << c.what;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              before)
        << c.what;
  }

  // The disk fills while the bytes are written: the old file stays whole.
  QTemporaryDir dir;
  const QString path = dir.filePath("logo.svg");
  QFile old(path);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("<svg/>");
  old.close();
  std::optional<QString> error;
  {
    const FileSizeLimit limit(1024);
    error = file.write(path);
  }
  EXPECT_EQ(error, "Couldn't save logo.svg: " +
                       QString::fromStdString(std::generic_category().message(EFBIG)));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "<svg/>");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{"logo.svg"});
}

// A replaced file keeps its permissions; a link chosen in the dialog stays a
// link, and the file it points to gets the bytes.
TEST(ExportFileTest, ReplacingKeepsPermissionsAndLinks) {
  QTemporaryDir dir;
  const QString target = dir.filePath("real.svg");
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.close();
  ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  ASSERT_TRUE(QFile::link(target, dir.filePath("link.svg")));

  const ExportFile file{"<svg/>", "x.svg", "image/svg+xml"};
  EXPECT_EQ(file.write(dir.filePath("link.svg")), std::nullopt);
  EXPECT_TRUE(QFileInfo(dir.filePath("link.svg")).isSymLink());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "<svg/>");
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST(ExportFileTest, ReadBackFromAWrapper) {
  const ExportFile unnamed =
      ExportFile::fromFileWrapper(FileWrapper::regularFile(Bytes{'a', 'b'}), "image/svg+xml");
  EXPECT_EQ(unnamed.filename, "image.svg");
  EXPECT_EQ(unnamed.data, "ab");
  EXPECT_EQ(unnamed.contentType, "image/svg+xml");

  const ExportFile folder = ExportFile::fromFileWrapper(
      FileWrapper::directory("Logo.imageset", {FileWrapper::regularFile({'x'}, "Logo.pdf")}),
      "inode/directory");
  EXPECT_EQ(folder.filename, "Logo.imageset");
  EXPECT_TRUE(folder.data.isEmpty());
}

}  // namespace
}  // namespace sketchloom
