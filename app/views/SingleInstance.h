#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <deque>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

namespace sketchloom {

// One running window per user: a second launch hands its files to the running
// one over a local socket and ends, as a file opened from the desktop reaches
// a running application. Only a listener proven to be this user's is ever
// handed anything; when none is, the launch opens its own window.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // What the listener puts up with from one connection.
  struct Limits {
    // A whole message within this time of connecting, else it is dropped.
    std::chrono::milliseconds receiveTimeout{5000};
    // Connections held at once; a new one beyond drops the oldest.
    int maxConnections = 16;
    // A file list of tens of thousands of paths fits with room to spare.
    qint64 maxMessageBytes = 8 << 20;
  };

  explicit SingleInstance(QString socketName, QObject* parent = nullptr);
  SingleInstance(QString socketName, Limits limits, QObject* parent = nullptr);
  ~SingleInstance() override;

  // This user's socket: in the runtime folder when there is one (private to
  // the user), else in a private folder of the user's cache; empty when
  // neither is known. Never in a folder shared with other users.
  static QString standardSocketName();

  // Hands the files to this user's running instance, or, when none takes
  // them, becomes that instance. The two happen under a lock beside the
  // socket, so of launches at the same moment exactly one listens and the
  // others hand over to it. True when the files were handed over (the launch
  // ends); false when this launch must show its own window, listening when it
  // could (when it cannot, it says why on the log).
  bool handOverOrListen(const QList<QUrl>& urls);

  // Sends the files to a running instance; false when none answers or the
  // one answering is not proven to run as `trustedUser`: the socket must lie
  // in a folder of that user that no one else may enter, belong to that
  // user, and the process listening on it must run as that user.
  static bool forward(const QString& socketName, const QList<QUrl>& urls,
                      int timeoutMs = forwardTimeoutMs, uid_t trustedUser = ::geteuid());
  static constexpr int forwardTimeoutMs = 2000;

  // Becomes the running instance; a socket left by a crashed run is replaced.
  // False when it cannot listen, or the socket's folder is not private.
  bool listen();
  bool isListening() const;

 signals:
  // A second launch handed these files over (possibly none: it only asks to
  // be shown).
  void filesReceived(const QList<QUrl>& urls);

 private:
  class Reader;

  // forward() and listen() once the socket's folder is known to be private.
  static bool forwardInPrivateFolder(const QString& socketName, const QList<QUrl>& urls,
                                     int timeoutMs, uid_t trustedUser);
  bool listenInPrivateFolder(QString* failure = nullptr);

  void accept();
  void drop(QLocalSocket* socket);

  QString socketName_;
  Limits limits_;
  QLocalServer* server_;
  std::deque<QPointer<QLocalSocket>> connections_;  // oldest first
};

}  // namespace sketchloom
