#include "views/SingleInstance.h"

#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace sketchloom {

namespace {

constexpr quint32 protocolVersion = 1;

}  // namespace

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)), server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::receive);
}

SingleInstance::~SingleInstance() { server_->close(); }

QString SingleInstance::standardSocketName() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("sketchloom.socket"));
  return QDir(QDir::tempPath()).filePath(QStringLiteral("sketchloom-%1.socket").arg(::getuid()));
}

bool SingleInstance::forward(const QString& socketName, const QList<QUrl>& urls, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(socketName);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray message;
  QDataStream out(&message, QIODevice::WriteOnly);
  QStringList texts;
  for (const QUrl& url : urls) texts.append(url.toString(QUrl::FullyEncoded));
  out << protocolVersion << texts;
  socket.write(message);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::listen() {
  // Listening with user-only access binds elsewhere and renames the socket
  // into place, replacing whatever has the name, so ask first: a name nobody
  // answers on is what a crashed run left behind.
  QLocalSocket probe;
  probe.connectToServer(socketName_);
  if (probe.waitForConnected(500)) return false;
  QLocalServer::removeServer(socketName_);
  return server_->listen(socketName_);
}

void SingleInstance::receive() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto readMessage = [this, socket] {
      QDataStream in(socket);
      in.startTransaction();
      quint32 version = 0;
      QStringList texts;
      in >> version >> texts;
      if (!in.commitTransaction()) return;
      socket->disconnect(this);
      socket->disconnectFromServer();
      if (version != protocolVersion) return;
      QList<QUrl> urls;
      for (const QString& text : texts) urls.append(QUrl(text, QUrl::StrictMode));
      emit filesReceived(urls);
    };
    connect(socket, &QLocalSocket::readyRead, this, readMessage);
    if (socket->bytesAvailable() > 0) readMessage();
  }
}

}  // namespace sketchloom
