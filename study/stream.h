#pragma once
// The ordered stream: rows computed on several threads and handed on in order as soon as every row before
// them is done, with a bounded window of rows ahead, so that memory does not grow with the number of rows.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "calc/fault_check.h"
#include "study/control.h"
#include "study/threads.h"

namespace kelvor::study {

// How many rows may be computed ahead of the first row not yet handed on, for `threads` threads.
inline std::size_t RowWindow(std::size_t threads) {
  return 4 * threads;
}

// Computes rows 0 .. count - 1 with `make` on `jobs` threads (the calling thread among them, each in the
// calculation's floating-point mode) and hands them to `take` in order, in runs of consecutive rows with the
// number of rows handed on so far, as soon as every row before them is done. No row is computed more than
// RowWindow ahead of the first row not yet handed on. `take` and `caughtUp` are called by one thread at a
// time: `caughtUp` after `take` has had every row done so far, while the rows after it are still being
// computed (a front end flushes its output there, so that no finished row waits behind a slow one).
//
// When `stop` is requested no further row is started; when `make` gives no row (it was stopped before the row
// was done) no row from there on is started or handed on. Either way the rows done in order before it are
// handed on and the rest dropped. Returns the number of rows handed on. An exception from `make`, `take` or
// `caughtUp` ends the run: no further row is started or handed on, and the exception is thrown again once
// every thread has ended.
template <typename Row>
std::uint64_t StreamInOrder(std::uint64_t count, unsigned jobs,
                            const std::function<std::optional<Row>(std::uint64_t index)>& make,
                            const std::function<void(std::span<Row> rows, std::uint64_t handedOn)>& take,
                            const StopToken& stop = {}, const std::function<void()>& caughtUp = {}) {
  const std::size_t threads =
      static_cast<std::size_t>(std::clamp<std::uint64_t>(jobs, 1, std::max<std::uint64_t>(count, 1)));
  const std::size_t window = RowWindow(threads);
  std::vector<std::optional<Row>> slots(window);  // row i waits in slot i % window
  std::mutex mutex;
  std::condition_variable roomFreed;
  std::uint64_t next = 0;     // the first row not yet started
  std::uint64_t handed = 0;   // the first row not yet handed on
  std::uint64_t end = count;  // rows from here on are neither started nor handed on
  bool taking = false;        // a thread is handing rows on: rows done meanwhile are left to it
  bool failed = false;        // an exception is on its way to the caller
  auto halted = [&] { return failed || stop.Requested(); };

  // Hands on every row that is ready, in runs, and tells `caughtUp` when no more is; with `lock` held.
  auto handOn = [&](std::unique_lock<std::mutex>& lock) {
    bool tookSinceCaughtUp = false;
    while (!failed) {
      std::vector<Row> run;
      while (handed < end && slots[handed % window]) {
        run.push_back(std::move(*slots[handed % window]));
        slots[handed % window].reset();
        ++handed;
      }
      const std::uint64_t handedOn = handed;
      if (!run.empty()) roomFreed.notify_all();
      if (run.empty() && !tookSinceCaughtUp) return;
      lock.unlock();
      if (!run.empty()) {
        take(std::span<Row>(run), handedOn);
      } else if (caughtUp) {
        caughtUp();
      }
      lock.lock();
      tookSinceCaughtUp = !run.empty();
    }
  };

  auto work = [&] {
    SetCalculationFloatingPointMode();
    std::unique_lock lock(mutex);
    try {
      for (;;) {
        roomFreed.wait(lock, [&] { return next >= end || halted() || next < handed + window; });
        if (next >= end || halted()) return;
        const std::uint64_t i = next++;
        lock.unlock();
        std::optional<Row> row = make(i);
        lock.lock();
        if (row) {
          slots[i % window] = std::move(row);
        } else {
          end = std::min(end, i);
          roomFreed.notify_all();
        }
        if (taking) continue;
        taking = true;
        handOn(lock);
        taking = false;
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      failed = true;
      roomFreed.notify_all();
      throw;
    }
  };

  RunOnThreads(threads, work);
  return handed;
}

}  // namespace kelvor::study
