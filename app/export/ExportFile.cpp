#include "export/ExportFile.h"

#include <QSaveFile>

namespace sketchloom {

namespace {

QString text(std::string_view view) {
  return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

}  // namespace

const QStringList& ExportFile::readableContentTypes() {
  static const QStringList types{text(ExportFormat(ExportFormat::svg).contentType())};
  return types;
}

const QStringList& ExportFile::writableContentTypes() {
  static const QStringList types = [] {
    QStringList list;
    for (ExportFormat format : ExportFormat::allCases) list.append(text(format.contentType()));
    return list;
  }();
  return types;
}

FileWrapper ExportFile::fileWrapper() const {
  return FileWrapper::regularFile(Bytes(data.begin(), data.end()));
}

ExportFile ExportFile::fromFileWrapper(const FileWrapper& wrapper, const QString& contentType) {
  ExportFile file;
  if (wrapper.isRegularFile())
    file.data = QByteArray(reinterpret_cast<const char*>(wrapper.contents.data()),
                           qsizetype(wrapper.contents.size()));
  file.filename = wrapper.preferredFilename ? QString::fromStdString(*wrapper.preferredFilename)
                                            : QStringLiteral("image.svg");
  file.contentType = contentType;
  return file;
}

std::optional<QString> ExportFile::write(const QString& path) const {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(data) != data.size()) {
    const QString error = file.errorString();
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

}  // namespace sketchloom
