// sketchloom-convert: converts image files with the saved settings or a preset,
// without a window. Every input is converted in memory first; the files are
// written only when all of them converted, and never over an existing file.

#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

#include "export/ConvertImages.h"
#include "export/SaveFailure.h"
#include "export/UniqueFileWriter.h"
#include "model/AppModel.h"
#include "model/ImageDecoder.h"
#include "model/ProcessMemory.h"

using namespace sketchloom;

namespace {

constexpr const char* synopsis =
    "usage: sketchloom-convert [--format svg|pdf|swiftUI|vectorDrawable|react] [--preset ID]\n"
    "                          [--output-dir DIR | --next-to-originals] IMAGE...\n"
    "       sketchloom-convert --list-presets | --help | --version\n";

constexpr const char* help =
    "Traces images into vector files with Sketchloom's saved settings.\n\n"
    "  --format F       svg (default), pdf, swiftUI, vectorDrawable or react\n"
    "  --preset ID      convert with a preset (see --list-presets) instead of the saved\n"
    "                   settings; an ID that names no preset means the saved settings\n"
    "  --output-dir DIR where to write the files (default: the current folder)\n"
    "  --next-to-originals\n"
    "                   write each file into the folder that holds its image\n"
    "  --list-presets   print each preset as ID<TAB>NAME, built-in presets first\n\n"
    "The saved file-name prefix and suffix apply. Existing files are never replaced:\n"
    "a taken name is numbered (\"logo 2.svg\"). Each written path is printed.\n"
    "Exit status: 0 done, 1 an input is missing, is not a readable image or is too\n"
    "large for the memory available (nothing is written), 2 wrong usage or an output\n"
    "folder that cannot be written into, 3 a file could not be written (nothing of\n"
    "this run is kept), 129, 130 or 143 ended by SIGHUP, SIGINT or SIGTERM (nothing\n"
    "of this run is kept unless all its files were written).\n";

// Paths are kept as the system gave them: a file name is bytes, which need
// not be valid UTF-8 (a name written under another encoding), and no QString
// would name such a file again.
using Path = std::filesystem::path;

struct Arguments {
  ExportFormat format = ExportFormat::svg;
  std::optional<QString> preset;
  std::optional<Path> outputDir;
  bool nextToOriginals = false;
  std::vector<Path> images;
  bool listPresets = false;
};

// A path as text for the user; bytes that are no UTF-8 show as U+FFFD.
QString shown(const Path& path) { return QFile::decodeName(path.c_str()); }

// How every message names an input: its file name without the last
// extension, as the converted file is named.
QString inputName(const Path& path) { return ConvertImages::inputName(shown(path.filename())); }

// Whether a regular file is at `path`, links followed.
bool isFile(const Path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int usageError(const char* problem) {
  std::fprintf(stderr, "sketchloom-convert: %s\n%s", problem, synopsis);
  return 2;
}

void printLine(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
  std::fputc('\n', stream);
}

// Qt's and its image plug-ins' own lines ("libpng error: Read Error", the
// allocation limit) would stand above our one sentence and name the wrong
// cause; only what stops the program gets through.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtCriticalMsg && type != QtFatalMsg) return;
  printLine(stderr, QStringLiteral("sketchloom-convert: ") + message);
}

// libpng prints its errors ("libpng error: Read Error") straight to the
// standard error, past any Qt message handler. While images are converted,
// on several threads, the standard error goes nowhere; our own sentence
// follows once it is back.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) ::close(nowhere);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// One input's outcome: its file, or why there is none.
struct InputOutcome {
  std::optional<ConvertedFile> file;
  ConvertImages::Failure failure = ConvertImages::Failure::unreadable;
};

// The program runs for one batch and ends. Decoded pictures and work grids
// of a few megabytes would each be mapped fresh and given back, and every
// first touch of a fresh page costs more than the work done on it on a
// virtual machine; kept in malloc's pools instead, the memory one image let
// go serves the next, already faulted in.
void keepFreedMemory() {
#if defined(__GLIBC__)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 512 << 20);
  mallopt(M_TOP_PAD, 8 << 20);
#endif
}

// An interrupted run keeps nothing. SIGINT, SIGTERM and SIGHUP go to a thread
// of their own, which takes back what this run wrote (UniqueFileWriter::Run)
// unless the run is already whole, and then lets the signal end the program
// as it ends any other: a shell running the converter in a loop stops the
// loop on Ctrl-C only when the program died of the SIGINT. Blocked before any
// other thread exists, so every thread inherits the mask and no write is cut
// off halfway by a handler. A signal the caller ignores (nohup) stays ignored.
void takeBackWhenInterrupted() {
  sigset_t handled;
  sigemptyset(&handled);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&handled, number);
  }
  if (sigisemptyset(&handled)) return;
  ::pthread_sigmask(SIG_BLOCK, &handled, nullptr);
  std::thread([handled] {
    int received = 0;
    while (::sigwait(&handled, &received) != 0) continue;
    UniqueFileWriter::Run::interrupt();
    ::signal(received, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, received);
    // raise() aims at this thread, the one that now lets the signal through.
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(received);
    ::_exit(128 + received);  // what a shell would show, should the signal not end us
  }).detach();
}

// For the tests of the above only: SKETCHLOOM_CONVERT_TEST_PAUSE="K:PATH"
// stops the write phase for good once it placed its K-th file, after creating
// PATH, so a test can interrupt the run at that point.
struct TestPause {
  std::size_t afterFiles = 0;
  QByteArray readyPath;
};

std::optional<TestPause> testPause() {
  const QByteArray value = qgetenv("SKETCHLOOM_CONVERT_TEST_PAUSE");
  const qsizetype colon = value.indexOf(':');
  if (colon <= 0) return std::nullopt;
  bool number = false;
  const std::size_t files = value.left(colon).toULongLong(&number);
  if (!number) return std::nullopt;
  return TestPause{files, value.mid(colon + 1)};
}

[[noreturn]] void pauseForGood(const TestPause& pause) {
  const int ready = ::open(pause.readyPath.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (ready >= 0) ::close(ready);
  for (;;) ::pause();
}

// Why the output folder cannot take the files, or nothing when it can.
std::optional<QString> unusableFolder(const Path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return QStringLiteral("The output folder \u201C%1\u201D doesn't exist.").arg(shown(path));
  if (!S_ISDIR(info.st_mode))
    return QStringLiteral("The output folder \u201C%1\u201D isn't a folder.").arg(shown(path));
  // access() also answers for read-only mounts, where permission bits say
  // nothing.
  if (::access(path.c_str(), W_OK | X_OK) != 0)
    return QStringLiteral("Sketchloom can't write into the output folder \u201C%1\u201D.")
        .arg(shown(path));
  return std::nullopt;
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
  ProcessMemory::boundMallocArenas();
  takeBackWhenInterrupted();
  keepFreedMemory();
  qInstallMessageHandler(quietMessages);
  // Taken before Qt sees them: Qt decodes them into text, losing the bytes.
  const std::vector<QByteArray> words(argv + std::min(argc, 1), argv + argc);
  QCoreApplication app(argc, argv);
  ImageDecoder::setUpImageReading();
  QCoreApplication::setOrganizationName(QStringLiteral("Sketchloom"));
  QCoreApplication::setApplicationName(QStringLiteral("Sketchloom"));

  Arguments arguments;
  bool onlyImages = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const QString word = QFile::decodeName(words[i]);
    auto rawValue = [&]() -> std::optional<QByteArray> {
      if (i + 1 >= words.size()) return std::nullopt;
      return words[++i];
    };
    auto value = [&]() -> std::optional<QString> {
      const auto raw = rawValue();
      if (!raw) return std::nullopt;
      return QFile::decodeName(*raw);
    };
    if (onlyImages || !word.startsWith(u'-') || word == u"-") {
      arguments.images.push_back(Path(words[i].toStdString()));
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
      const auto dir = rawValue();
      if (!dir || dir->isEmpty()) return usageError("--output-dir needs a folder");
      arguments.outputDir = Path(dir->toStdString());
    } else if (word == u"--next-to-originals") {
      arguments.nextToOriginals = true;
    } else {
      return usageError(("unknown option " + word.toStdString()).c_str());
    }
  }

  // Read only: the model restores the saved settings and writes nothing.
  const auto settings = AppModel::openStandardSettings();
  const AppModel model(*settings);

  if (arguments.listPresets) {
    if (!arguments.images.empty()) return usageError("--list-presets takes no images");
    for (const Preset& preset : allPresets(model))
      printLine(stdout, preset.id + u'\t' + preset.name);
    return 0;
  }

  if (arguments.images.empty()) return usageError("no images to convert");
  if (arguments.outputDir && arguments.nextToOriginals)
    return usageError("--output-dir and --next-to-originals exclude each other");
  // Where each input's file goes, in input order.
  std::vector<Path> folders;
  for (const Path& path : arguments.images) {
    std::error_code ignored;
    folders.push_back(arguments.nextToOriginals
                          ? std::filesystem::absolute(path, ignored).parent_path()
                          : arguments.outputDir.value_or(Path(".")));
  }
  // Before any tracing: a run that cannot write its files must not first
  // spend minutes on them.
  std::vector<Path> checked;
  for (const Path& folder : folders) {
    if (std::find(checked.begin(), checked.end(), folder) != checked.end()) continue;
    checked.push_back(folder);
    if (const auto problem = unusableFolder(folder)) {
      printLine(stderr, *problem);
      return 2;
    }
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

  // Every input must be there before any of them is traced.
  for (const Path& path : arguments.images) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      printLine(stderr, ConvertImages::notFoundMessage(inputName(path)));
      return 1;
    }
  }

  std::vector<ConvertedFile> outputs;
  // Several images are converted at once; what is printed and kept follows
  // the order of the inputs, and the first failing one ends the run as before.
  const auto convertOne = [&](std::size_t i, unsigned share) {
    const Path& path = arguments.images[i];
    InputOutcome outcome;
    // Decoded from the file as it is read: a small image followed by
    // gigabytes of anything costs what the image costs. Only regular files
    // are opened: a FIFO or a device named like an image would block or
    // never end.
    outcome.file = ConvertImages::convertFile(inputName(path), path, arguments.format, conversion,
                                              prefix, suffix, &outcome.failure, share);
    return outcome;
  };
  const auto memoryOf = [&](std::size_t i) -> std::size_t {
    const Path& path = arguments.images[i];
    try {
      return isFile(path) ? convertMemoryEstimate(path) : 0;
    } catch (const std::bad_alloc&) {
      return 0;  // converting it will tell
    }
  };
  std::optional<QString> problem;
  const auto keep = [&](std::size_t i, InputOutcome outcome) {
    if (outcome.file) {
      try {
        outputs.push_back(std::move(*outcome.file));
        return true;
      } catch (const std::bad_alloc&) {
        // Keeping its output until the end did not fit.
        outcome.failure = ConvertImages::Failure::tooLarge;
      }
    }
    const QString name = inputName(arguments.images[i]);
    problem = outcome.failure == ConvertImages::Failure::tooLarge
                  ? ConvertImages::tooLargeMessage(name)
                  : ConvertImages::unreadableMessage(name);
    return false;
  };
  bool converted = false;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  // Images run side by side only as far as the memory this process can have
  // holds them all, a gigabyte at most.
  const std::size_t budget = std::min(std::size_t(1) << 30, ProcessMemory::available());
  {
    const QuietStandardError quiet;
    converted = convertInOrder<InputOutcome>(std::size_t(arguments.images.size()), threads, budget,
                                             convertOne, memoryOf, keep);
  }
  if (!converted) {
    if (problem) printLine(stderr, *problem);
    return 1;
  }

  // The files are staged at once on several threads, each without a name or
  // under a hidden one, and given their names one after the other in input
  // order, so that taken names are numbered as one after the other numbers
  // them. From here on an interruption takes back what was written.
  UniqueFileWriter::Run::begin();
  const std::optional<TestPause> pause = testPause();
  std::vector<FileWrapper> wrappers;
  wrappers.reserve(outputs.size());
  for (ConvertedFile& output : outputs)
    wrappers.push_back(FileWrapper::regularFile(std::move(output.data)));
  const auto folderOf = [&](std::size_t i) { return folders[i]; };
  std::vector<Path> written;
  const bool saved = convertInOrder<UniqueFileWriter::Staged>(
      outputs.size(), threads, std::size_t(-1),
      [&](std::size_t i, unsigned) { return UniqueFileWriter::stage(folderOf(i), wrappers[i]); },
      [](std::size_t) { return std::size_t(0); },
      [&](std::size_t i, UniqueFileWriter::Staged staged) {
        const auto outcome =
            UniqueFileWriter::place(staged, folderOf(i), outputs[i].fileName, wrappers[i]);
        if (outcome.written) {
          written.push_back(*outcome.written);
          if (pause && written.size() == pause->afterFiles) pauseForGood(*pause);
          return true;
        }
        problem = saveFailureMessage(QString::fromStdString(outputs[i].fileName),
                                     QString::fromStdString(outcome.error));
        return false;
      });
  if (!saved) {
    // All or nothing: a run that cannot finish leaves no files behind.
    UniqueFileWriter::Run::takeBack();
    printLine(stderr, *problem);
    return 3;
  }
  // Whole from here on: a signal while the paths are printed ends the
  // program but keeps the files, some of which were already reported.
  UniqueFileWriter::Run::complete();
  for (const Path& path : written) printLine(stdout, shown(path));
  std::fflush(stdout);
  return 0;
}
