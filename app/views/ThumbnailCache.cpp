/*
 * request stamps the slot's last use and returns the finished picture when its key matches;
 * otherwise it starts a background job, unless the same key is already pending. The job posts its
 * result to the GUI thread, where finish keeps it only if the slot still waits for that very key,
 * then evicts the least recently used pictures over capacity and emits ready. forget and keepOnly
 * remove whole images, so results arriving for them find no slot and are dropped.
 */
#include "views/ThumbnailCache.h"

#include <new>

#include <QPointer>

#include "model/GuiThread.h"

namespace sketchloom {

ThumbnailCache::ThumbnailCache(int capacity, QObject* parent)
    : QObject(parent), capacity_(capacity) {}

QImage ThumbnailCache::request(const Key& key, const std::function<Render()>& prepare) {
  // Indexing creates the image's entry and the slot on a first request, so holds() is true from
  // then on.
  Slot& slot = slots_[key.id][key.slot];
  slot.lastUse = ++clock_;
  if (slot.key == key) return slot.picture;
  // A new variant replaces the pending key, so finish later rejects the result of the older job.
  if (slot.pending != key) {
    slot.pending = key;
    // If the cache is destroyed before the job ends, the posted call finds the pointer null and
    // does nothing.
    QPointer<ThumbnailCache> self(this);
    // prepare runs here on the GUI thread; only the Render it returns goes to the worker.
    runInBackground([self, key, render = prepare()] {
      QImage picture;
      // An exception leaving a pool thread would end the whole program; a
      // thumbnail that does not fit in memory is left out.
      try {
        picture = render();
      } catch (const std::bad_alloc&) {
        picture = QImage();
      }
      postToGuiThread([self, key, picture = std::move(picture)] {
        if (self) self->finish(key, picture);
      });
    });
  }
  return slot.picture;
}

void ThumbnailCache::finish(const Key& key, const QImage& picture) {
  const auto image = slots_.find(key.id);
  if (image == slots_.end()) return;  // forgotten meanwhile
  const auto slot = image->find(key.slot);
  if (slot == image->end() || slot->pending != key) return;  // a newer one is on its way
  slot->pending.reset();
  slot->key = key;
  slot->picture = picture;
  evict();
  emit ready(key.id);
}

void ThumbnailCache::forget(const QUuid& id) { slots_.remove(id); }

void ThumbnailCache::keepOnly(const QSet<QUuid>& ids) {
  slots_.removeIf([&ids](const auto& entry) { return !ids.contains(entry.key()); });
}

int ThumbnailCache::pendingCount() const {
  int count = 0;
  for (const auto& image : slots_)
    for (const Slot& slot : image) count += slot.pending ? 1 : 0;
  return count;
}

int ThumbnailCache::pictureCount() const {
  int count = 0;
  for (const auto& image : slots_)
    for (const Slot& slot : image) count += slot.key ? 1 : 0;
  return count;
}

void ThumbnailCache::evict() {
  // Each pass scans every slot for the oldest finished, non-pending picture; when none qualifies
  // the loop stops, even over capacity.
  while (pictureCount() > capacity_) {
    Slot* oldest = nullptr;
    for (auto& image : slots_)
      for (Slot& slot : image)
        if (slot.key && !slot.pending && (!oldest || slot.lastUse < oldest->lastUse))
          oldest = &slot;
    if (!oldest) return;
    oldest->key.reset();
    oldest->picture = QImage();
  }
}

}  // namespace sketchloom
