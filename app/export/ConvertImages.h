#pragma once

// Converting image files without the window: each input is decoded from its
// file or bytes, traced, framed and rendered in one format, in memory, with the saved
// settings or a preset. Nothing here writes a file.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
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

  // "“NAME” can't be found."
  static QString notFoundMessage(const QString& name);

  // Why an input gave no file.
  enum class Failure {
    unreadable,  // the bytes are not an image the decoder can read
    tooLarge,    // decoding, tracing or rendering it ran out of memory
  };

  // One input, from its name and bytes; absent when the bytes are not an image
  // the decoder can read or the memory does not suffice for it (`failure`,
  // when not null, tells which). `formatHint` is the file's suffix, tried
  // when the content alone does not tell the format. `threads` is how many
  // threads its trace may use (0: the tracer's own choice); the file never
  // depends on it.
  static std::optional<ConvertedFile> convert(const QString& name, const QByteArray& bytes,
                                              const QByteArray& formatHint, ExportFormat format,
                                              const ConversionSettings& settings,
                                              const QString& prefix, const QString& suffix,
                                              Failure* failure = nullptr, unsigned threads = 0);

  // The same for the image file at `path`, decoded as it is read from the
  // file: nothing of it is held whole in memory, and what follows the image
  // in the file is never read. Its suffix is the format hint. The path is the
  // file system's own bytes, valid UTF-8 or not.
  static std::optional<ConvertedFile> convertFile(const QString& name,
                                                  const std::filesystem::path& path,
                                                  ExportFormat format,
                                                  const ConversionSettings& settings,
                                                  const QString& prefix, const QString& suffix,
                                                  Failure* failure = nullptr, unsigned threads = 0);
};

// What converting the image file at `path` is expected to hold in memory at
// most, from the size its header gives; 0 when the header says nothing.
std::size_t convertMemoryEstimate(const std::filesystem::path& path);

// How many threads one input may use for itself while others are converted
// beside it: its share of the `threads`, by its cost among the costs of the
// inputs not yet finished (by their number where no cost is known); at least
// one. A large image among small ones gets most of them, a hundred icons one
// each, since a trace's own threads cost more than they give on a small image.
unsigned threadShare(unsigned threads, std::size_t cost, std::size_t unfinishedCost,
                     std::size_t unfinishedCount);

// Whether an input costing `cost` may begin while inputs costing `running`
// together run: always when none runs, else only while the sum stays within
// `budget`. Never added up, as a cost may be as large as a size can count.
inline bool fitsTheBudget(std::size_t running, std::size_t cost, std::size_t budget) {
  return running == 0 || (running <= budget && cost <= budget - running);
}

// Converting many inputs at once, with what the caller sees unchanged: input i
// is converted by work(i, share) on one of up to `threads` threads, where
// `share` is how many threads that conversion may use itself, and its outcome
// is handed to take(i, outcome) on the calling thread, in input order, as soon
// as its turn comes. Once take returns false nothing later is taken and no
// further input is begun; the call returns false. An exception from cost(i)
// or work(i) is thrown again from here in i's turn. cost(i) (bytes, asked for
// every input on the calling thread before any work) bounds how much runs at
// once: inputs start only while the costs of those running stay within
// `budget`, though one runs whatever its cost. The costliest inputs start
// first, so that no long one is left running alone at the end.
template <class Outcome, class Work, class Cost, class Take>
bool convertInOrder(std::size_t count, unsigned threads, std::size_t budget, Work work, Cost cost,
                    Take take) {
  struct Slot {
    std::optional<Outcome> outcome;
    std::exception_ptr failure;
    std::size_t cost = 0;
    bool done = false;
  };
  std::vector<Slot> outcomes(count);
  std::size_t unfinishedCost = 0;
  for (std::size_t i = 0; i < count; ++i) {
    try {
      outcomes[i].cost = cost(i);
    } catch (...) {
      outcomes[i].failure = std::current_exception();
    }
    unfinishedCost += std::min(outcomes[i].cost, std::size_t(-1) - unfinishedCost);
  }
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return outcomes[a].cost > outcomes[b].cost;
  });

  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0, inFlight = 0, unfinished = count;
  bool stop = false;

  // Runs input i outside the lock; the caller holds `lock` before and after.
  const auto convert = [&](std::size_t i, std::unique_lock<std::mutex>& lock) {
    Slot& slot = outcomes[i];
    const unsigned share = threadShare(threads, slot.cost, unfinishedCost, unfinished);
    lock.unlock();
    std::optional<Outcome> outcome;
    std::exception_ptr failure = slot.failure;
    if (!failure) {
      try {
        outcome.emplace(work(i, share));
      } catch (...) {
        failure = std::current_exception();
      }
    }
    lock.lock();
    unfinishedCost -= std::min(unfinishedCost, slot.cost);
    --unfinished;
    slot.outcome = std::move(outcome);
    slot.failure = failure;
    slot.done = true;
  };

  const auto worker = [&] {
    std::unique_lock lock(mutex);
    while (!stop && next < count) {
      const std::size_t i = order[next++];
      const std::size_t bytes = outcomes[i].cost;
      changed.wait(lock, [&] { return stop || fitsTheBudget(inFlight, bytes, budget); });
      if (stop) break;
      inFlight += bytes;
      convert(i, lock);
      inFlight -= bytes;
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
      ++next;
      convert(i, lock);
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
