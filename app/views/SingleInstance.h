#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QLocalServer;

namespace sketchloom {

// One running window per user: a second launch hands its files to the running
// one over a local socket and ends, as a file opened from the desktop reaches
// a running application.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  explicit SingleInstance(QString socketName, QObject* parent = nullptr);
  ~SingleInstance() override;

  // This user's socket: in the runtime folder when there is one (private to
  // the user), else in the temporary folder under the user's id.
  static QString standardSocketName();

  // Sends the files to a running instance; false when none answers.
  static bool forward(const QString& socketName, const QList<QUrl>& urls, int timeoutMs = 2000);

  // Becomes the running instance; a socket left by a crashed run is replaced.
  // False when it cannot listen.
  bool listen();

 signals:
  // A second launch handed these files over (possibly none: it only asks to
  // be shown).
  void filesReceived(const QList<QUrl>& urls);

 private:
  void receive();

  QString socketName_;
  QLocalServer* server_;
};

}  // namespace sketchloom
