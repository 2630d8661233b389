#include "export/ExportFile.h"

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
