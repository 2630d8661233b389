#pragma once

// Converting image files without the window: each input is decoded from its
// bytes, traced, framed and rendered in one format, in memory, with the saved
// settings or a preset. Nothing here writes a file.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>

#include "sketchloom/ExportFormat.h"
#include "sketchloom/FileWrapper.h"
#include "sketchloom/Options.h"

namespace sketchloom {

struct ConvertedFile {
  Bytes data;
  std::string fileName;
  std::string contentType;
};

class ConvertImages {
 public:
  // The formats a conversion offers: every format but the image set, which is
  // a folder rather than a file.
  static bool offers(ExportFormat format) { return !format.isDirectory(); }

  // An input's name: its file name without the last extension
  // ("photo.final.png" gives "photo.final"), "Image" when that is empty.
  static QString inputName(const QString& fileName);

  // "“NAME” isn't an image Sketchloom can read."
  static QString unreadableMessage(const QString& name);

  // "“NAME” is too large to trace with the memory available."
  static QString tooLargeMessage(const QString& name);

  // Why an input gave no file.
  enum class Failure {
    unreadable,  // the bytes are not an image the decoder can read
    tooLarge,    // decoding, tracing or rendering it ran out of memory
  };

  // One input, from its name and bytes; absent when the bytes are not an image
  // the decoder can read or the memory does not suffice for it (`failure`,
  // when not null, tells which). `formatHint` is the file's suffix, tried
  // when the content alone does not tell the format.
  static std::optional<ConvertedFile> convert(const QString& name, const QByteArray& bytes,
                                              const QByteArray& formatHint, ExportFormat format,
                                              const ConversionSettings& settings,
                                              const QString& prefix, const QString& suffix,
                                              Failure* failure = nullptr);
};

// What converting the image file at `path` is expected to hold in memory at
// most, from the size its header gives; 0 when the header says nothing.
std::size_t convertMemoryEstimate(const QString& path);

// Converting many inputs at once, with what the caller sees unchanged: input i
// is converted by work(i) on one of up to `threads` threads, and its outcome
// is handed to take(i, outcome) on the calling thread, in input order, as soon
// as its turn comes. Once take returns false nothing later is taken and no
// further input is begun; the call returns false. An exception from work(i)
// is thrown again from here in i's turn. cost(i) (bytes, asked on the worker
// before work(i)) bounds how much runs at once: inputs start only while the
// costs of those running stay within `budget`, though one runs whatever its
// cost.
template <class Outcome, class Work, class Cost, class Take>
bool convertInOrder(std::size_t count, unsigned threads, std::size_t budget, Work work, Cost cost,
                    Take take) {
  struct Slot {
    std::optional<Outcome> outcome;
    std::exception_ptr failure;
    bool done = false;
  };
  std::vector<Slot> outcomes(count);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0, inFlight = 0;
  bool stop = false;

  const auto worker = [&] {
    std::unique_lock lock(mutex);
    while (!stop && next < count) {
      const std::size_t i = next++;
      lock.unlock();
      std::size_t bytes = 0;
      std::exception_ptr failure;
      try {
        bytes = cost(i);
      } catch (...) {
        failure = std::current_exception();
      }
      lock.lock();
      changed.wait(lock, [&] { return stop || inFlight == 0 || inFlight + bytes <= budget; });
      if (stop) break;
      inFlight += bytes;
      lock.unlock();
      std::optional<Outcome> outcome;
      if (!failure) {
        try {
          outcome.emplace(work(i));
        } catch (...) {
          failure = std::current_exception();
        }
      }
      lock.lock();
      inFlight -= bytes;
      outcomes[i].outcome = std::move(outcome);
      outcomes[i].failure = failure;
      outcomes[i].done = true;
      changed.notify_all();
    }
  };

  std::vector<std::thread> pool;
  const std::size_t wanted = threads > 1 ? std::min<std::size_t>(threads, count) : 0;
  try {
    for (std::size_t t = 0; t < wanted; ++t) pool.emplace_back(worker);
  } catch (const std::system_error&) {
    // Fewer threads only make it slower; with none the calling thread
    // converts every input itself.
  }
  struct Join {
    std::vector<std::thread>& pool;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~Join() {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      changed.notify_all();
      for (std::thread& t : pool) t.join();
    }
  } join{pool, mutex, changed, stop};

  for (std::size_t i = 0; i < count; ++i) {
    std::unique_lock lock(mutex);
    if (!outcomes[i].done && pool.empty()) {
      // No helper thread: convert here, one after the other.
      lock.unlock();
      try {
        outcomes[i].outcome.emplace(work(i));
      } catch (...) {
        outcomes[i].failure = std::current_exception();
      }
      lock.lock();
      outcomes[i].done = true;
      ++next;
    }
    changed.wait(lock, [&] { return outcomes[i].done; });
    Slot slot = std::move(outcomes[i]);
    lock.unlock();
    if (slot.failure) std::rethrow_exception(slot.failure);
    if (!take(i, std::move(*slot.outcome))) return false;
  }
  return true;
}

}  // namespace sketchloom
