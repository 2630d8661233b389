#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

namespace sketchloom {

// Small pictures of the open images at the size they are shown, each made
// once off the GUI thread and kept, so scrolling only copies finished pixels.
// A picture is found by its key: the image, which of its pictures (`slot`: a
// list row, a grid tile) and everything that decides its pixels (`variant`:
// the output revision, colours, backdrop, size). A new variant replaces the
// slot's picture once made; until then the older one is offered.
class ThumbnailCache : public QObject {
  Q_OBJECT

 public:
  struct Key {
    QUuid id;
    QString slot;
    QString variant;
    friend bool operator==(const Key&, const Key&) = default;
  };
  // Makes the picture on a worker thread: it must hold values only.
  using Render = std::function<QImage()>;

  // `capacity`: how many pictures are kept; the least recently asked for go
  // first.
  explicit ThumbnailCache(int capacity = 600, QObject* parent = nullptr);

  // The picture of the key when made. Otherwise starts making it (once: a
  // job for the same key already under way is not repeated), calling
  // `prepare` on this thread for the work, and gives the slot's older
  // picture, or a null image; `ready` follows when it is made.
  QImage request(const Key& key, const std::function<Render()>& prepare);

  // Drops the image's pictures and abandons its jobs: their pictures are
  // thrown away when they arrive.
  void forget(const QUuid& id);
  // Forgets every image but these.
  void keepOnly(const QSet<QUuid>& ids);

  // Whether anything of the image is kept or being made.
  bool holds(const QUuid& id) const { return slots_.contains(id); }
  int pendingCount() const;
  int pictureCount() const;

 signals:
  void ready(const QUuid& id);

 private:
  struct Slot {
    std::optional<Key> key;  // of `picture`
    QImage picture;
    std::optional<Key> pending;
    std::uint64_t lastUse = 0;
  };

  void finish(const Key& key, const QImage& picture);
  void evict();

  int capacity_;
  std::uint64_t clock_ = 0;
  QHash<QUuid, QHash<QString, Slot>> slots_;
};

}  // namespace sketchloom
