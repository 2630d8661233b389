// sketchloom-convert: converts image files with the saved settings or a preset,
// without a window. Every input is converted in memory first; the files are
// written only when all of them converted, and never over an existing file.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "export/ConvertImages.h"
#include "export/UniqueFileWriter.h"
#include "model/AppModel.h"

using namespace sketchloom;

namespace {

constexpr const char* synopsis =
    "usage: sketchloom-convert [--format svg|pdf|swiftUI|vectorDrawable|react] [--preset ID]\n"
    "                          [--output-dir DIR] IMAGE...\n"
    "       sketchloom-convert --list-presets | --help | --version\n";

constexpr const char* help =
    "Traces images into vector files with Sketchloom's saved settings.\n\n"
    "  --format F       svg (default), pdf, swiftUI, vectorDrawable or react\n"
    "  --preset ID      convert with a preset (see --list-presets) instead of the saved\n"
    "                   settings; an ID that names no preset means the saved settings\n"
    "  --output-dir DIR where to write the files (default: the current folder)\n"
    "  --list-presets   print each preset as ID<TAB>NAME, built-in presets first\n\n"
    "The saved file-name prefix and suffix apply. Existing files are never replaced:\n"
    "a taken name is numbered (\"logo 2.svg\"). Each written path is printed.\n"
    "Exit status: 0 done, 1 an input is not a readable image (nothing is written),\n"
    "2 wrong usage, 3 a file could not be written (nothing of this run is kept).\n";

struct Arguments {
  ExportFormat format = ExportFormat::svg;
  std::optional<QString> preset;
  QString outputDir = QStringLiteral(".");
  QStringList images;
  bool listPresets = false;
};

int usageError(const char* problem) {
  std::fprintf(stderr, "sketchloom-convert: %s\n%s", problem, synopsis);
  return 2;
}

void printLine(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
  std::fputc('\n', stream);
}

// The presets a conversion can name: built-in ones first, then the user's.
std::vector<Preset> allPresets(const AppModel& model) {
  std::vector<Preset> presets = builtinPresets();
  const auto& user = model.userPresets();
  presets.insert(presets.end(), user.begin(), user.end());
  return presets;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QStringLiteral("Sketchloom"));
  QCoreApplication::setApplicationName(QStringLiteral("Sketchloom"));

  Arguments arguments;
  const QStringList words = app.arguments().mid(1);
  bool onlyImages = false;
  for (qsizetype i = 0; i < words.size(); ++i) {
    const QString& word = words[i];
    auto value = [&]() -> std::optional<QString> {
      if (i + 1 >= words.size()) return std::nullopt;
      return words[++i];
    };
    if (onlyImages || !word.startsWith(u'-') || word == u"-") {
      arguments.images << word;
    } else if (word == u"--") {
      onlyImages = true;
    } else if (word == u"--help" || word == u"-h") {
      std::fputs(synopsis, stdout);
      std::fputs("\n", stdout);
      std::fputs(help, stdout);
      return 0;
    } else if (word == u"--version") {
      std::printf("sketchloom-convert %s\n", SKETCHLOOM_VERSION);
      return 0;
    } else if (word == u"--list-presets") {
      arguments.listPresets = true;
    } else if (word == u"--format") {
      const auto raw = value();
      if (!raw) return usageError("--format needs a value");
      const auto format = ExportFormat::fromRawValue(raw->toStdString());
      if (!format || !ConvertImages::offers(*format))
        return usageError("--format takes svg, pdf, swiftUI, vectorDrawable or react");
      arguments.format = *format;
    } else if (word == u"--preset") {
      arguments.preset = value();
      if (!arguments.preset) return usageError("--preset needs a preset id");
    } else if (word == u"--output-dir") {
      const auto dir = value();
      if (!dir || dir->isEmpty()) return usageError("--output-dir needs a folder");
      arguments.outputDir = *dir;
    } else {
      return usageError(("unknown option " + word.toStdString()).c_str());
    }
  }

  // Read only: the model restores the saved settings and writes nothing.
  const auto settings = AppModel::openStandardSettings();
  const AppModel model(*settings);

  if (arguments.listPresets) {
    if (!arguments.images.isEmpty()) return usageError("--list-presets takes no images");
    for (const Preset& preset : allPresets(model))
      printLine(stdout, preset.id + u'\t' + preset.name);
    return 0;
  }

  std::optional<Preset> preset;
  if (arguments.preset) {
    for (const Preset& candidate : allPresets(model)) {
      if (candidate.id == *arguments.preset) {
        preset = candidate;
        break;
      }
    }
  }
  const ConversionSettings conversion = model.settings(preset);
  const QString prefix = model.filenamePrefix();
  const QString suffix = model.filenameSuffix();

  std::vector<ConvertedFile> outputs;
  // Several images are converted at once; what is printed and kept follows
  // the order of the inputs, and the first failing one ends the run as before.
  const auto convertOne = [&](std::size_t i) -> std::optional<ConvertedFile> {
    const QString& path = arguments.images[qsizetype(i)];
    const QFileInfo info(path);
    const QString name = ConvertImages::inputName(info.fileName());
    std::optional<ConvertedFile> converted;
    // Only regular files are read: a FIFO or a device named like an image
    // would block or never end.
    if (info.isFile()) {
      QFile file(path);
      if (file.open(QIODevice::ReadOnly))
        converted = ConvertImages::convert(name, file.readAll(), info.suffix().toLower().toUtf8(),
                                           arguments.format, conversion, prefix, suffix);
    }
    return converted;
  };
  const auto memoryOf = [&](std::size_t i) {
    const QFileInfo info(arguments.images[qsizetype(i)]);
    return info.isFile() ? convertMemoryEstimate(info.filePath()) : 0;
  };
  const auto keep = [&](std::size_t i, std::optional<ConvertedFile> converted) {
    if (!converted) {
      const QFileInfo info(arguments.images[qsizetype(i)]);
      printLine(stderr,
                ConvertImages::unreadableMessage(ConvertImages::inputName(info.fileName())));
      return false;
    }
    outputs.push_back(std::move(*converted));
    return true;
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  if (!convertInOrder<std::optional<ConvertedFile>>(std::size_t(arguments.images.size()), threads,
                                                    std::size_t(1) << 30, convertOne, memoryOf,
                                                    keep))
    return 1;

  const std::filesystem::path folder = QFile::encodeName(arguments.outputDir).toStdString();
  std::vector<std::filesystem::path> written;
  for (ConvertedFile& output : outputs) {
    const auto outcome = UniqueFileWriter::write(folder, output.fileName,
                                                 FileWrapper::regularFile(std::move(output.data)));
    if (!outcome.written) {
      // All or nothing: a run that cannot finish leaves no files behind.
      std::error_code ignored;
      for (const auto& path : written) std::filesystem::remove(path, ignored);
      printLine(stderr, QStringLiteral("Couldn't save %1: %2")
                            .arg(QString::fromStdString(output.fileName),
                                 QString::fromStdString(outcome.error)));
      return 3;
    }
    written.push_back(*outcome.written);
  }
  for (const auto& path : written) printLine(stdout, QFile::decodeName(path.c_str()));
  return 0;
}
