#include "views/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cerrno>
#include <memory>
#include <thread>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

namespace sketchloom {

namespace {

// A message: these four bytes, the protocol version and the length of the
// rest (both 32-bit, big-endian), then one fully encoded URL per line, each
// ending in a line feed.
constexpr char magic[4] = {'S', 'K', 'L', 'M'};
constexpr quint32 protocolVersion = 2;
constexpr qsizetype headerSize = 12;
// The most files one message may name.
constexpr qsizetype maxFiles = 65536;

QByteArray encode(const QList<QUrl>& urls) {
  QByteArray payload;
  for (const QUrl& url : urls) {
    payload += url.toEncoded(QUrl::FullyEncoded);  // a line feed in a name is %0A
    payload += '\n';
  }
  QByteArray message(magic, sizeof magic);
  char numbers[8];
  qToBigEndian(protocolVersion, numbers);
  qToBigEndian(quint32(payload.size()), numbers + 4);
  message.append(numbers, sizeof numbers);
  return message + payload;
}

QByteArray folderOf(const QString& socketName) {
  return QFile::encodeName(QFileInfo(socketName).absolutePath());
}

// A folder only `user` may enter: a real folder (not a link), owned by the
// user, with no permission for anyone else.
bool isPrivateFolder(const QByteArray& path, uid_t user) {
  struct stat info;
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == user &&
         (info.st_mode & 077) == 0;
}

// The user the process at the other end of a connected local socket runs as.
std::optional<uid_t> peerUser(qintptr descriptor) {
  struct ucred credentials {};
  socklen_t size = sizeof credentials;
  if (descriptor < 0 ||
      ::getsockopt(int(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return std::nullopt;
  return credentials.uid;
}

// Taking the socket's name, asking first whether someone answers on it, is
// one step for every launch of this user: a lock file beside the socket is
// held exclusively for it, a few milliseconds. A launch that cannot get the
// lock within a few seconds goes ahead without it.
class NameLock {
 public:
  explicit NameLock(const QByteArray& path)
      : fd_(::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600)) {
    if (fd_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~NameLock() {
    if (fd_ >= 0) ::close(fd_);  // which releases the lock
  }
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;

 private:
  int fd_;
};

}  // namespace

// Reads one connection's message as its bytes arrive, looking at each byte
// once; nothing is reserved on the word of a length field.
class SingleInstance::Reader {
 public:
  enum class State { reading, complete, rejected };

  Reader(QLocalSocket& socket, qint64 maxBytes) : socket_(socket), maxBytes_(maxBytes) {}

  State read() {
    while (socket_.bytesAvailable() > 0) {
      if (length_ < 0) {
        header_ += socket_.read(headerSize - header_.size());
        // Junk is known as such by its first byte that differs.
        const qsizetype known = std::min<qsizetype>(header_.size(), sizeof magic);
        if (QByteArrayView(header_).first(known) != QByteArrayView(magic, known))
          return State::rejected;
        if (header_.size() < headerSize) continue;
        if (qFromBigEndian<quint32>(header_.constData() + 4) != protocolVersion)
          return State::rejected;
        length_ = qFromBigEndian<quint32>(header_.constData() + 8);
        if (length_ > maxBytes_) return State::rejected;
        if (length_ == 0) return State::complete;
        continue;
      }
      const QByteArray chunk = socket_.read(std::min<qint64>(length_ - received_, 1 << 16));
      received_ += chunk.size();
      qsizetype start = 0;
      for (qsizetype end; (end = chunk.indexOf('\n', start)) >= 0; start = end + 1) {
        line_.append(QByteArrayView(chunk).sliced(start, end - start));
        const QUrl url = QUrl::fromEncoded(line_, QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty() || urls_.size() == maxFiles) return State::rejected;
        urls_.append(url);
        line_.clear();
      }
      line_.append(QByteArrayView(chunk).sliced(start));
      if (received_ == length_) return line_.isEmpty() ? State::complete : State::rejected;
    }
    return length_ == 0 ? State::complete : State::reading;
  }

  QList<QUrl> takeURLs() { return std::exchange(urls_, {}); }

 private:
  QLocalSocket& socket_;
  qint64 maxBytes_;
  QByteArray header_;
  qint64 length_ = -1;  // of the URL lines, once the header is in
  qint64 received_ = 0;
  QByteArray line_;  // the unfinished line
  QList<QUrl> urls_;
};

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : SingleInstance(std::move(socketName), Limits{}, parent) {}

SingleInstance::SingleInstance(QString socketName, Limits limits, QObject* parent)
    : QObject(parent),
      socketName_(std::move(socketName)),
      limits_(limits),
      server_(new QLocalServer(this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() { server_->close(); }

QString SingleInstance::standardSocketName() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (!runtime.isEmpty()) return QDir(runtime).filePath(QStringLiteral("sketchloom.socket"));
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  if (!cache.isEmpty())
    return QDir(cache).filePath(QStringLiteral("Sketchloom/Instance/sketchloom.socket"));
  return QString();
}

bool SingleInstance::handOverOrListen(const QList<QUrl>& urls) {
  if (socketName_.isEmpty()) return false;
  const QByteArray folder = folderOf(socketName_);
  // The runtime folder exists already; the cache's stand-in is made here.
  QDir().mkpath(QFileInfo(QFile::decodeName(folder)).absolutePath());
  ::mkdir(folder.constData(), 0700);
  if (!isPrivateFolder(folder, ::geteuid())) {
    qWarning("Sketchloom: %s is not a private folder; this window runs on its own",
             folder.constData());
    return false;
  }
  // Only this user can change the folder from now on: it is not checked again.
  const NameLock lock(QFile::encodeName(socketName_ + QStringLiteral(".lock")));
  if (forwardInPrivateFolder(socketName_, urls, forwardTimeoutMs, ::geteuid())) return true;
  QString failure;
  if (!listenInPrivateFolder(&failure))
    qWarning("Sketchloom: cannot listen on %s: %s; later launches open windows of their own",
             qPrintable(socketName_), qPrintable(failure));
  return false;
}

bool SingleInstance::forward(const QString& socketName, const QList<QUrl>& urls, int timeoutMs,
                             uid_t trustedUser) {
  if (socketName.isEmpty() || !isPrivateFolder(folderOf(socketName), trustedUser)) return false;
  return forwardInPrivateFolder(socketName, urls, timeoutMs, trustedUser);
}

bool SingleInstance::forwardInPrivateFolder(const QString& socketName, const QList<QUrl>& urls,
                                            int timeoutMs, uid_t trustedUser) {
  struct stat info;
  if (::lstat(QFile::encodeName(socketName).constData(), &info) != 0 || !S_ISSOCK(info.st_mode) ||
      info.st_uid != trustedUser)
    return false;
  const QByteArray message = encode(urls);
  if (message.size() - headerSize > Limits{}.maxMessageBytes || urls.size() > maxFiles)
    return false;  // more than the listener takes: this launch opens them itself

  QLocalSocket socket;
  socket.connectToServer(socketName);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (peerUser(socket.socketDescriptor()) != trustedUser) {
    socket.abort();
    return false;
  }
  socket.write(message);
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::listen() {
  if (socketName_.isEmpty() || !isPrivateFolder(folderOf(socketName_), ::geteuid())) return false;
  return listenInPrivateFolder();
}

bool SingleInstance::listenInPrivateFolder(QString* failure) {
  // A local socket's path must fit in a field of 108 bytes; Qt listens on
  // paths of at most 106, and on a longer one fails with no more reason than
  // "Name error".
  const qsizetype length = QFile::encodeName(socketName_).size();
  constexpr qsizetype longest = sizeof(sockaddr_un::sun_path) - 2;
  if (length > longest) {
    if (failure)
      *failure = QStringLiteral("its path has %1 bytes, more than the %2 a local socket's may have")
                     .arg(length)
                     .arg(longest);
    return false;
  }
  // Listening with user-only access binds elsewhere and renames the socket
  // into place, replacing whatever has the name, so ask first: a name nobody
  // answers on is what a crashed run left behind.
  QLocalSocket probe;
  probe.connectToServer(socketName_);
  if (probe.waitForConnected(500)) {
    if (failure) *failure = QStringLiteral("another instance answers on it");
    return false;
  }
  QLocalServer::removeServer(socketName_);
  if (server_->listen(socketName_)) return true;
  if (failure) *failure = server_->errorString();
  return false;
}

bool SingleInstance::isListening() const { return server_->isListening(); }

void SingleInstance::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (peerUser(socket->socketDescriptor()) != ::geteuid()) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // Connections that never finish are dropped, the oldest first, before
    // they use up the descriptors: a server that cannot accept closes for
    // good.
    std::erase_if(connections_, [](const QPointer<QLocalSocket>& held) { return !held; });
    while (qsizetype(connections_.size()) >= std::max(1, limits_.maxConnections))
      drop(connections_.front());
    connections_.push_back(socket);

    auto reader = std::make_shared<Reader>(*socket, limits_.maxMessageBytes);
    auto receive = [this, socket, reader] {
      switch (reader->read()) {
        case Reader::State::reading:
          return;
        case Reader::State::rejected:
          drop(socket);
          return;
        case Reader::State::complete: {
          const QList<QUrl> urls = reader->takeURLs();
          drop(socket);
          emit filesReceived(urls);
          return;
        }
      }
    };
    connect(socket, &QLocalSocket::readyRead, this, receive);
    // What arrived before the other end hung up still counts.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, receive] {
      receive();
      drop(socket);
    });
    QTimer::singleShot(limits_.receiveTimeout, socket, [this, socket] { drop(socket); });
    receive();
  }
}

void SingleInstance::drop(QLocalSocket* socket) {
  // A connection is held until it is dropped, so it is dropped once.
  if (!socket || std::erase(connections_, socket) == 0) return;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
}

}  // namespace sketchloom
