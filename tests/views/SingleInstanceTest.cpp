// A launch whose socket cannot be listened on says why and still opens its
// window.
#include <sys/stat.h>

#include <mutex>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include "views/SingleInstance.h"

namespace sketchloom {
namespace {

// Collects the warnings logged while it lives.
class LoggedWarnings {
 public:
  LoggedWarnings() { previous_ = qInstallMessageHandler(&LoggedWarnings::record); }
  ~LoggedWarnings() { qInstallMessageHandler(previous_); }

  static QStringList take() {
    std::lock_guard lock(mutex());
    return std::exchange(warnings(), {});
  }

 private:
  static void record(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtWarningMsg) return;
    std::lock_guard lock(mutex());
    warnings().append(message);
  }
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  static QStringList& warnings() {
    static QStringList list;
    return list;
  }

  QtMessageHandler previous_ = nullptr;
};

TEST(SingleInstanceTest, ASocketPathTooLongToListenOnIsReportedAndTheWindowOpens) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // A private folder deep enough that the socket's path exceeds what a local
  // socket's name holds, as a cache folder under a long home path can.
  QString folder = root.path();
  while (QFile::encodeName(folder).size() < 120) folder += QStringLiteral("/a-long-folder-name");
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
  const QString socketName = folder + QStringLiteral("/sketchloom.socket");

  LoggedWarnings log;
  const QList<QUrl> files = {QUrl::fromLocalFile(root.filePath(QStringLiteral("a.png")))};
  SingleInstance first(socketName);
  EXPECT_FALSE(first.handOverOrListen(files)) << "this launch opens its own window";
  EXPECT_FALSE(first.isListening());
  const QStringList warnings = LoggedWarnings::take();
  ASSERT_EQ(warnings.size(), 1) << warnings.join(u'\n').toStdString();
  EXPECT_TRUE(warnings[0].contains(socketName)) << warnings[0].toStdString();
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("bytes"))) << warnings[0].toStdString();

  // The next launch finds nobody to hand over to and opens its own as well.
  SingleInstance second(socketName);
  EXPECT_FALSE(second.handOverOrListen(files));
  EXPECT_EQ(LoggedWarnings::take().size(), 1);
}

// The longest path a socket can be listened on still works.
TEST(SingleInstanceTest, ASocketPathJustShortEnoughIsListenedOn) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QString folder = root.path() + QStringLiteral("/");
  const QString name = QStringLiteral("/sketchloom.socket");
  if (QFile::encodeName(folder).size() + name.size() >= 106)
    GTEST_SKIP() << "the temporary folder's path is too long already";
  folder += QString(106 - QFile::encodeName(folder).size() - name.size(), u'f');
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
  const QString socketName = folder + name;
  ASSERT_EQ(QFile::encodeName(socketName).size(), 106);

  SingleInstance running(socketName);
  EXPECT_FALSE(running.handOverOrListen({}));
  EXPECT_TRUE(running.isListening());
  SingleInstance next(socketName);
  EXPECT_TRUE(next.handOverOrListen({})) << "handed over to the running one";
}

}  // namespace
}  // namespace sketchloom
