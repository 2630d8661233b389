#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "AddressSpaceLimit.h"
#include "HandMadePNG.h"
#include "model/AppModel.h"

using namespace sketchloom;

// Texts in failure messages as text rather than code units.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace {

struct Outcome {
  int exitCode = -1;
  QString out;
  QString err;
};

// Each test has its own settings folder (XDG_CONFIG_HOME) and working folder.
class ConvertCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.isValid() && work_.isValid());
    output_ = work_.filePath("out");
    QDir().mkpath(output_);
  }

  QString settingsPath() const { return config_.filePath("Sketchloom/Sketchloom.ini"); }

  // Saves settings the way the application does: through a model on the file.
  template <class Change>
  void saveSettings(Change change) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    AppModel model(settings);
    change(model);
    settings.sync();
  }

  QString image(const QString& name, const char* format = "PNG") {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 90, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(5, 4, 26, 22));
    painter.end();
    const QString path = work_.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(image.save(path, format));
    return path;
  }

  // The converter's settings, home and working folder are the test's own.
  void inTestFolders(QProcess& process) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config_.path());
    env.insert("HOME", config_.path());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work_.path());
  }

  // Runs the converter; with `addressSpace` (bytes) it may use no more than
  // that much address space, like a program started under `ulimit -v`.
  Outcome run(QStringList arguments, std::size_t addressSpace = 0) {
    QProcess process;
    if (addressSpace > 0)
      process.setChildProcessModifier([addressSpace] {
        const rlimit limit{rlim_t(addressSpace), rlim_t(addressSpace)};
        ::setrlimit(RLIMIT_AS, &limit);
      });
    inTestFolders(process);
    process.start(SKETCHLOOM_CONVERT_PATH, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  struct Interruption {
    bool pausedInTime = false;  // it had placed the files when the signal came
    bool wentOn = false;        // after the signal, a run placed the files again
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;  // for a crash, the signal that ended it
  };

  // Runs `program` (the converter unless given) until a converter it runs
  // has placed `files` files (it then waits for good), and sends `signal` to
  // it, or to its whole process group as a terminal's Ctrl-C does.
  Interruption interruptAfter(const QStringList& arguments, std::size_t files, int signal,
                              const QString& program = SKETCHLOOM_CONVERT_PATH,
                              bool toTheGroup = false) {
    const QString ready = work_.filePath("ready");
    QFile::remove(ready);
    QProcess process;
    inTestFolders(process);
    QProcessEnvironment env = process.processEnvironment();
    env.insert("SKETCHLOOM_CONVERT_TEST_PAUSE", QString("%1:%2").arg(files).arg(ready));
    process.setProcessEnvironment(env);
    // A process group of its own, and the signals as a terminal leaves them,
    // whatever this test program was started with.
    process.setChildProcessModifier([] {
      ::setpgid(0, 0);
      sigset_t handled;
      sigemptyset(&handled);
      for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        ::signal(number, SIG_DFL);
        sigaddset(&handled, number);
      }
      ::sigprocmask(SIG_UNBLOCK, &handled, nullptr);
    });
    process.start(program, arguments);
    const pid_t group = pid_t(process.processId());
    Interruption interruption;
    const auto waitFor = [&](auto done) {
      const QDeadlineTimer deadline(60000);
      while (!done() && !deadline.hasExpired() && process.state() != QProcess::NotRunning)
        process.waitForFinished(20);
      return done();
    };
    interruption.pausedInTime = waitFor([&] { return QFileInfo::exists(ready); });
    QFile::remove(ready);
    if (process.state() != QProcess::NotRunning) ::kill(toTheGroup ? -group : group, signal);
    interruption.wentOn = waitFor([&] { return QFileInfo::exists(ready); });
    // Whatever is still running goes, so no paused run outlives the test.
    if (process.state() != QProcess::NotRunning) ::kill(-group, SIGKILL);
    process.waitForFinished(60000);
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    interruption.status = process.exitStatus();
    interruption.exitCode = process.exitCode();
    return interruption;
  }

  // Runs the converter with arguments given as bytes, which need not be
  // valid UTF-8: a shell turns each byte's escape back into the byte.
  Outcome runWithBytes(const std::vector<QByteArray>& arguments) {
    QString script = QStringLiteral("exec \"$0\"");
    for (const QByteArray& argument : arguments) {
      QString escaped;
      for (const char byte : argument)
        escaped += QString("\\0%1").arg(unsigned(std::uint8_t(byte)), 3, 8, QChar('0'));
      script += QString(" \"$(printf '%b' '%1')\"").arg(escaped);
    }
    QProcess process;
    inTestFolders(process);
    process.start("/bin/sh", {"-c", script, SKETCHLOOM_CONVERT_PATH});
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  QStringList outputs() const {
    return QDir(output_).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                   QDir::Name);
  }

  QByteArray read(const QString& name) const {
    QFile file(QDir(output_).filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(work_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }

  // A PNG of width × height pixels of two colours, a few kilobytes small.
  QString largeImage(const QString& name, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 250));
    QPainter painter(&image);
    painter.fillRect(QRect(width / 4, height / 4, width / 2, height / 2), QColor(200, 30, 30));
    painter.end();
    const QString path = work_.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  QTemporaryDir config_;
  QTemporaryDir work_;
  QString output_;
};

}  // namespace

TEST_F(ConvertCommandTest, ConvertsEveryInputInOrder) {
  const Outcome result =
      run({"--output-dir", output_, image("a.png"), image("b.jpg", "JPEG"), image("c.bmp", "BMP")});
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(outputs(), (QStringList{"a.svg", "b.svg", "c.svg"}));
  const QStringList printed = result.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(printed.size(), 3);
  EXPECT_TRUE(printed[0].endsWith("/out/a.svg"));
  EXPECT_TRUE(printed[2].endsWith("/out/c.svg"));
  EXPECT_TRUE(read("a.svg").contains("<path"));
}

TEST_F(ConvertCommandTest, UsesTheSavedPrefixAndSuffix) {
  saveSettings([](AppModel& model) {
    model.setFilenamePrefix("icon-");
    model.setFilenameSuffix("-dark");
  });
  const QString logo = image("logo.png");
  ASSERT_EQ(run({"--output-dir", output_, logo}).exitCode, 0);
  ASSERT_EQ(run({"--output-dir", output_, "--format", "react", logo}).exitCode, 0);
  EXPECT_EQ(outputs(), (QStringList{"IconLogoDark.jsx", "icon-logo-dark.svg"}));
}

TEST_F(ConvertCommandTest, AnUnreadableInputStopsEverythingAndWritesNothing) {
  QFile text(work_.filePath("notes.png"));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("just words");
  text.close();
  const Outcome result =
      run({"--output-dir", output_, image("a.png"), text.fileName(), image("c.png")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            QString::fromUtf8("\u201Cnotes\u201D isn't an image Sketchloom can read.\n"));
  EXPECT_TRUE(result.out.isEmpty());
  EXPECT_TRUE(outputs().isEmpty());

  const QString missing = work_.filePath("missing.png");
  const Outcome notThere = run({"--output-dir", output_, image("a.png"), missing});
  EXPECT_EQ(notThere.exitCode, 1);
  // Named as every other message names an input.
  EXPECT_EQ(notThere.err, QString::fromUtf8("\u201Cmissing\u201D can't be found.\n"));
  EXPECT_TRUE(outputs().isEmpty());
}

TEST_F(ConvertCommandTest, OnlySketchloomsOwnSentenceReachesTheUser) {
  // Qt and libpng say "libpng error: Read Error" or speak of the allocation
  // limit; the user reads only what went wrong with which image.
  QImage picture(30, 20, QImage::Format_ARGB32);
  picture.fill(QColor(200, 30, 30));
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
  const struct Case {
    const char* file;
    QByteArray bytes;
    const char* message;
  } cases[] = {
      {"cut.png", png.left(png.size() - 20),
       "\u201Ccut\u201D isn't an image Sketchloom can read.\n"},
      {"huge.png", sketchloom::testing::pngHeaderOnly(40000, 40000),
       "\u201Chuge\u201D is too large to trace with the memory available.\n"},
  };
  for (const Case& c : cases) {
    const Outcome result = run({"--output-dir", output_, write(c.file, c.bytes)});
    EXPECT_EQ(result.exitCode, 1) << c.file;
    EXPECT_EQ(result.err, QString::fromUtf8(c.message));
    EXPECT_TRUE(outputs().isEmpty());
  }
}

TEST_F(ConvertCommandTest, AnImageTooLargeForTheMemoryIsReportedNotACrash) {
  if (!sketchloom::testing::addressSpaceLimitsWork)
    GTEST_SKIP() << "address-space limits need no sanitizer";
  // 300 MB of address space: enough to start and to convert a small image,
  // far too little to trace 2400 × 2400 pixels.
  const std::size_t limit = std::size_t(300) << 20;
  const QString small = image("small.png");
  ASSERT_EQ(run({"--output-dir", output_, small}, limit).exitCode, 0);
  QFile::remove(QDir(output_).filePath("small.svg"));

  const Outcome result =
      run({"--output-dir", output_, small, largeImage("poster.png", 2400, 2400)}, limit);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(
      result.err,
      QString::fromUtf8("\u201Cposter\u201D is too large to trace with the memory available.\n"));
  EXPECT_TRUE(result.out.isEmpty());
  EXPECT_TRUE(outputs().isEmpty());
}

// Each thread that allocates gets a malloc arena of its own, and each arena
// reserves address space a limit counts: a 3000-pixel square whose resident
// peak is under 300 MB was refused under a limit of twice that.
TEST_F(ConvertCommandTest, ALimitAboveTheImagesPeakIsEnough) {
  if (!sketchloom::testing::addressSpaceLimitsWork)
    GTEST_SKIP() << "address-space limits need no sanitizer";
  const int side = 3000;
  QImage picture(side, side, QImage::Format_RGB32);
  picture.fill(QColor(250, 250, 250));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(200, 30, 30));
  painter.drawEllipse(QPointF(side / 2, side / 2), side * 0.4, side * 0.4);
  painter.fillRect(QRect(side / 4, side / 4, side / 2, side / 4), QColor(30, 90, 200));
  painter.end();
  const QString poster = work_.filePath("poster.png");
  ASSERT_TRUE(picture.save(poster, "PNG"));
  picture = QImage();
  for (const std::size_t megabytes : {600, 800}) {
    const Outcome result = run({"--output-dir", output_, poster}, megabytes << 20);
    ASSERT_EQ(result.exitCode, 0) << megabytes << " MB: " << result.err.toStdString();
    ASSERT_EQ(outputs(), QStringList{"poster.svg"});
    QFile::remove(QDir(output_).filePath("poster.svg"));
  }
}

// A small file can promise a picture far larger than the memory the program
// may have: it is refused from its header, before its pixels take any. This
// one holds none: decoded, it would read as no image at all.
TEST_F(ConvertCommandTest, APictureLargerThanTheMemoryIsRefusedBeforeDecoding) {
  if (!sketchloom::testing::addressSpaceLimitsWork)
    GTEST_SKIP() << "address-space limits need no sanitizer";
  const QString bomb = write("bomb.png", sketchloom::testing::pngHeaderOnly(16000, 16000));
  const Outcome result = run({"--output-dir", output_, bomb}, std::size_t(3000) << 20);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, QString::fromUtf8(
                            "\u201Cbomb\u201D is too large to trace with the memory available.\n"));
  EXPECT_TRUE(outputs().isEmpty());
}

// An image is decoded from its file as the file is read: a small picture
// followed by gigabytes of anything costs what the picture costs. The padding
// is a hole in a sparse file, so it takes no disk.
TEST_F(ConvertCommandTest, WhatFollowsTheImageInItsFileIsNeverRead) {
  if (!sketchloom::testing::addressSpaceLimitsWork)
    GTEST_SKIP() << "address-space limits need no sanitizer";
  QFile padded(image("padded.png"));
  ASSERT_TRUE(padded.resize(qint64(5) << 30));
  const Outcome result = run({"--output-dir", output_, padded.fileName()}, std::size_t(1) << 30);
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(outputs(), QStringList{"padded.svg"});
  EXPECT_TRUE(read("padded.svg").contains("<path"));
}

TEST_F(ConvertCommandTest, AnUnusableOutputFolderStopsTheRunBeforeAnyTracing) {
  const QString file = write("plain", "not a folder");
  const QString missing = work_.filePath("nowhere");
  const struct Case {
    QString folder;
    QString message;
  } cases[] = {
      {missing,
       QString::fromUtf8("The output folder \u201C%1\u201D doesn't exist.\n").arg(missing)},
      {file, QString::fromUtf8("The output folder \u201C%1\u201D isn't a folder.\n").arg(file)},
  };
  for (const Case& c : cases) {
    // The unreadable input comes first: tracing never starts, or it would
    // have been named instead.
    const Outcome result =
        run({"--output-dir", c.folder, write("notes.png", "just words"), image("a.png")});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, c.message);
    EXPECT_TRUE(result.out.isEmpty());
  }
  EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST_F(ConvertCommandTest, ANonRegularFileIsUnreadableWithoutBlocking) {
  const QString fifo = work_.filePath("pipe.png");
  ASSERT_EQ(QProcess::execute("mkfifo", {fifo}), 0);
  const Outcome result = run({"--output-dir", output_, fifo});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            QString::fromUtf8("\u201Cpipe\u201D isn't an image Sketchloom can read.\n"));
}

TEST_F(ConvertCommandTest, ADeletedPresetConvertsWithTheSavedSettings) {
  saveSettings([](AppModel& model) {
    TraceOptions trace;
    trace.pixelExact = true;
    model.setTraceOptions(trace);
  });
  const QString logo = image("logo.png");
  ASSERT_EQ(run({"--output-dir", output_, logo}).exitCode, 0);
  ASSERT_EQ(run({"--output-dir", output_, "--preset", "0A1B2C3D-GONE", logo}).exitCode, 0);
  EXPECT_EQ(outputs(), (QStringList{"logo 2.svg", "logo.svg"}));
  EXPECT_EQ(read("logo.svg"), read("logo 2.svg"));
  EXPECT_FALSE(read("logo.svg").contains(" C"));  // pixel exact: straight lines only
}

TEST_F(ConvertCommandTest, ABuiltinPresetKeepsTheSavedOutputOptions) {
  saveSettings([](AppModel& model) {
    OutputOptions output;
    output.frame.size = 48;
    model.setOutputOptions(output);
  });
  const Outcome listed = run({"--list-presets"});
  ASSERT_EQ(listed.exitCode, 0);
  const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 3);
  const QString builtinId = lines[0].section('\t', 0, 0);
  EXPECT_TRUE(builtinId.startsWith("builtin."));

  ASSERT_EQ(run({"--output-dir", output_, "--preset", builtinId, image("logo.png")}).exitCode, 0);
  EXPECT_TRUE(read("logo.svg").contains("width=\"48\" height=\"48\""));
}

TEST_F(ConvertCommandTest, NeverReplacesAFile) {
  QFile existing(QDir(output_).filePath("logo.svg"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("mine");
  existing.close();
  const Outcome result =
      run({"--output-dir", output_, image("one/logo.png"), image("two/logo.png")});
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_EQ(outputs(), (QStringList{"logo 2.svg", "logo 3.svg", "logo.svg"}));
  EXPECT_EQ(read("logo.svg"), "mine");
}

// Images are converted and written several at once, larger ones first, but
// taken names are numbered, and the written paths printed, in input order.
TEST_F(ConvertCommandTest, NumbersAndPrintsInInputOrderWhateverFinishesFirst) {
  QStringList arguments{"--output-dir", output_};
  for (int i = 0; i < 10; ++i) {
    QDir().mkpath(work_.filePath(QString("in%1").arg(i)));
    arguments << largeImage(QString("in%1/logo.png").arg(i), 20 + 30 * i, 20 + 30 * i);
  }
  const Outcome result = run(arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  const QStringList printed = result.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(printed.size(), 10);
  for (int i = 0; i < 10; ++i) {
    const QString name = i == 0 ? QString("logo.svg") : QString("logo %1.svg").arg(i + 1);
    EXPECT_TRUE(printed[i].endsWith("/out/" + name)) << printed[i].toStdString();
    const QString size = QString::number(20 + 30 * i);
    EXPECT_TRUE(read(name).contains(QString("width=\"%1\" height=\"%1\"").arg(size).toUtf8()))
        << name.toStdString();
  }
  EXPECT_EQ(outputs().size(), 10);
}

TEST_F(ConvertCommandTest, AWriteFailureLeavesNothingBehind) {
  // The second name is too long for the file system once the prefix is added.
  saveSettings([](AppModel& model) { model.setFilenamePrefix(QString(120, 'p')); });
  const Outcome result =
      run({"--output-dir", output_, image("short.png"), image(QString(140, 'n') + ".png")});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_TRUE(
      result.err.startsWith("Couldn't save " + QString(120, 'p') + QString(140, 'n') + ".svg: "))
      << result.err.toStdString();
  EXPECT_TRUE(outputs().isEmpty());
}

namespace {

// Whether the file system that holds `folder` makes files without a name
// (O_TMPFILE); network and FUSE mounts, among others, do not.
bool makesUnnamedFiles(const QString& folder) {
  const int fd =
      ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

// An interrupted run keeps nothing: stopped during its write phase, with some
// files in place and others staged, it leaves the folder as it found it, and
// the signal ends it as it ends any program. Killed outright it can take
// nothing back: what it staged had no name where the file system allows
// that, else a hidden one.
TEST_F(ConvertCommandTest, AnInterruptedRunKeepsNothing) {
  QFile existing(QDir(output_).filePath("logo.svg"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("mine");
  existing.close();
  QStringList arguments{"--output-dir", output_};
  for (int i = 0; i < 12; ++i) arguments << image(QString("in%1/logo.png").arg(i));
  const QStringList before = outputs();

  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const Interruption run = interruptAfter(arguments, 3, signal);
    EXPECT_TRUE(run.pausedInTime) << signal;
    EXPECT_EQ(run.status, QProcess::CrashExit) << signal;
    EXPECT_EQ(run.exitCode, signal);
    EXPECT_EQ(outputs(), before) << signal;
  }
  EXPECT_EQ(read("logo.svg"), "mine");

  const Interruption killed = interruptAfter(arguments, 3, SIGKILL);
  EXPECT_TRUE(killed.pausedInTime);
  EXPECT_EQ(killed.status, QProcess::CrashExit);
  const QStringList placed{"logo 2.svg", "logo 3.svg", "logo 4.svg", "logo.svg"};
  QStringList hidden = outputs();
  for (const QString& name : placed) EXPECT_EQ(hidden.removeAll(name), 1) << name.toStdString();
  if (makesUnnamedFiles(output_)) {
    EXPECT_EQ(hidden, QStringList());
  } else {
    for (const QString& name : hidden)
      EXPECT_TRUE(name.startsWith(".sketchloom-") && name.endsWith(".tmp")) << name.toStdString();
  }
  EXPECT_TRUE(read("logo 4.svg").contains("<path"));
}

// A shell that runs the converter over many images in a loop stops the loop
// on Ctrl-C only when the program died of the SIGINT: a program that ends
// normally is taken to have dealt with it.
TEST_F(ConvertCommandTest, ControlCStopsAShellLoopOverImages) {
  const QString bash = QStandardPaths::findExecutable("bash");
  if (bash.isEmpty()) GTEST_SKIP() << "this test needs bash";
  const QString finished = work_.filePath("finished");
  const QString loop = QStringLiteral(
      "for i in 1 2 3; do \"$0\" --output-dir \"$1\" \"$2\" \"$3\"; done; touch \"$4\"");
  const Interruption run = interruptAfter(
      {"-c", loop, SKETCHLOOM_CONVERT_PATH, output_, image("a.png"), image("b.png"), finished}, 1,
      SIGINT, bash, true);
  EXPECT_TRUE(run.pausedInTime);
  EXPECT_FALSE(run.wentOn);
  EXPECT_EQ(run.status, QProcess::CrashExit);
  EXPECT_EQ(run.exitCode, SIGINT);
  EXPECT_FALSE(QFileInfo::exists(finished));
  EXPECT_TRUE(outputs().isEmpty());
}

// Once every file is in place the run is whole: a signal while the paths are
// printed ends the program but takes back none of the files, some of which
// were already reported. The paths are long, and printed into a pipe of one
// page that nobody reads, so the printing cannot end.
TEST_F(ConvertCommandTest, ASignalWhileThePathsArePrintedKeepsTheFiles) {
  int channel[2];
  ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
  ASSERT_GE(::fcntl(channel[1], F_SETPIPE_SZ, 4096), 0);
  QStringList arguments{"--output-dir", output_};
  const int count = 60;
  for (int i = 0; i < count; ++i)
    arguments << image(QString("in%1/%2.png").arg(i).arg(QString(150, 'l')));

  QProcess process;
  inTestFolders(process);
  const int printed = channel[1];
  process.setChildProcessModifier([printed] { ::dup2(printed, STDOUT_FILENO); });
  process.start(SKETCHLOOM_CONVERT_PATH, arguments);
  ::close(channel[1]);
  int waiting = 0;
  const QDeadlineTimer deadline(60000);
  while (::ioctl(channel[0], FIONREAD, &waiting) == 0 && waiting == 0 && !deadline.hasExpired() &&
         process.state() != QProcess::NotRunning)
    process.waitForFinished(20);
  ASSERT_GT(waiting, 0);
  ASSERT_EQ(process.state(), QProcess::Running);
  ::kill(pid_t(process.processId()), SIGTERM);
  EXPECT_TRUE(process.waitForFinished(60000));
  ::close(channel[0]);
  EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(process.exitCode(), SIGTERM);
  EXPECT_EQ(outputs().size(), count);
}

// File names are bytes and need not be UTF-8. A name written under Latin-1 is
// opened and converted, into the output folder or beside it, and named by
// what of it is text (U+FFFD for the rest), in messages too.
TEST_F(ConvertCommandTest, AFileNameThatIsNoUTF8IsOpened) {
  namespace fs = std::filesystem;
  const fs::path work = work_.path().toStdString();
  const fs::path png = image("plain.png").toStdString();
  const QByteArray cafe("caf\xe9"), depot("d\xe9p\xf4t");
  fs::copy_file(png, work / (cafe + ".png").toStdString());
  fs::create_directory(work / depot.toStdString());
  fs::copy_file(png, work / depot.toStdString() / "logo.png");
  std::ofstream(work / (cafe + " notes.png").toStdString()) << "just words";
  const QString shown = QString::fromUtf8("caf\uFFFD");
  const QByteArray out = output_.toUtf8();

  const Outcome converted = runWithBytes({"--output-dir", out, cafe + ".png"});
  EXPECT_EQ(converted.exitCode, 0) << converted.err.toStdString();
  EXPECT_EQ(outputs(), QStringList{shown + ".svg"});
  EXPECT_TRUE(read(shown + ".svg").contains("<path"));

  const Outcome beside = runWithBytes({"--next-to-originals", depot + "/logo.png"});
  EXPECT_EQ(beside.exitCode, 0) << beside.err.toStdString();
  EXPECT_TRUE(fs::is_regular_file(work / depot.toStdString() / "logo.svg"));

  const struct Case {
    QByteArray file;
    QString message;
  } failures[] = {
      {cafe + " notes.png",
       "\u201C" + shown + " notes\u201D isn't an image Sketchloom can read.\n"},
      {cafe + " gone.png", "\u201C" + shown + " gone\u201D can't be found.\n"},
  };
  for (const Case& c : failures) {
    const Outcome failed = runWithBytes({"--output-dir", out, c.file});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, c.message);
  }
  EXPECT_EQ(outputs(), QStringList{shown + ".svg"});
}

TEST_F(ConvertCommandTest, UsageErrors) {
  for (const QStringList& wrong :
       {QStringList{}, QStringList{"--output-dir", output_}, QStringList{"--"},
        QStringList{"--format", "imageSet", "a.png"}, QStringList{"--format", "SVG", "a.png"},
        QStringList{"--bogus"}, QStringList{"--preset"}}) {
    const Outcome result = run(wrong);
    EXPECT_EQ(result.exitCode, 2) << wrong.join(' ').toStdString();
    EXPECT_TRUE(result.err.contains("usage: sketchloom-convert"));
  }
  EXPECT_EQ(run({"--help"}).exitCode, 0);
  EXPECT_TRUE(run({"--version"}).out.startsWith("sketchloom-convert "));
}

// The file manager's "Convert Images to SVG" writes each file beside its image,
// also when the images lie in different folders.
TEST_F(ConvertCommandTest, WritesNextToTheOriginals) {
  const QString first = image("a.png");
  QDir(work_.path()).mkdir("other");
  const QString second = image("other/b.png");
  const Outcome result = run({"--next-to-originals", first, second});
  ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
  EXPECT_TRUE(QFileInfo(work_.filePath("a.svg")).isFile());
  EXPECT_TRUE(QFileInfo(work_.filePath("other/b.svg")).isFile());
  EXPECT_TRUE(outputs().isEmpty());

  const Outcome both = run({"--next-to-originals", "--output-dir", output_, first});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_TRUE(both.err.contains("exclude each other"));
}
