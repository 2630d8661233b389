#pragma once

// A real INI settings file in a temporary folder, written by hand where a test
// needs values as a user or a fresh process would see them.

#include <memory>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

namespace sketchloom::testing {

class IniFile {
 public:
  explicit IniFile(const QByteArray& text = {}) {
    path_ = dir_.filePath(QStringLiteral("Sketchloom.ini"));
    if (!text.isNull()) write(text);
  }

  const QString& path() const { return path_; }
  QString folder() const { return dir_.path(); }

  void write(const QByteArray& text) const {
    QFile file(path_);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
  }

  QByteArray contents() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray();
    return file.readAll();
  }

  bool exists() const { return QFile::exists(path_); }

  // A fresh store on the file, as a new process would open it.
  std::unique_ptr<QSettings> open() const {
    return std::make_unique<QSettings>(path_, QSettings::IniFormat);
  }

 private:
  QTemporaryDir dir_;
  QString path_;
};

}  // namespace sketchloom::testing
