#include "study/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvor::study {
namespace {

using Rows = std::function<void(std::span<std::string>, std::uint64_t)>;

std::optional<std::string> Numbered(std::uint64_t i) {
  return std::to_string(i) + "\n";
}

std::string Joined(std::span<std::string> rows) {
  std::string text;
  for (const std::string& row : rows) text += row;
  return text;
}

std::string RowsFrom(std::uint64_t from, std::uint64_t to) {
  std::string rows;
  for (std::uint64_t i = from; i < to; ++i) rows += std::to_string(i) + "\n";
  return rows;
}

// Rows "i\n" through the stream, recording what it did.
struct Recorder {
  std::string taken;
  std::vector<std::uint64_t> counts;  // the rows handed on after each call of `take`
  std::atomic<std::uint64_t> rowsTaken{0};
  std::atomic<std::uint64_t> started{0};
  std::atomic<std::uint64_t> startedBeforeFirstTake{0};
  std::atomic<bool> aheadOfWindow{false};

  std::uint64_t Run(std::uint64_t count, unsigned jobs, const StopToken& stop = {}) {
    const std::size_t window =
        RowWindow(std::clamp<std::uint64_t>(jobs, 1, std::max<std::uint64_t>(count, 1)));
    return StreamInOrder<std::string>(
        count, jobs,
        [&](std::uint64_t i) {
          ++started;
          if (i >= rowsTaken.load() + 2 * window) aheadOfWindow = true;
          return Numbered(i);
        },
        [&](std::span<std::string> rows, std::uint64_t handedOn) {
          if (counts.empty()) startedBeforeFirstTake = started.load();
          taken += Joined(rows);
          counts.push_back(handedOn);
          rowsTaken = handedOn;
        },
        stop);
  }
};

TEST(StreamInOrder, HandsOnEveryRowInOrderWhileComputingFewRowsAhead) {
  constexpr std::uint64_t Count = 5000;
  for (unsigned jobs : {1u, 2u, 4u, 64u}) {
    Recorder recorder;
    EXPECT_EQ(recorder.Run(Count, jobs), Count);
    EXPECT_EQ(recorder.taken, RowsFrom(0, Count)) << jobs;
    EXPECT_TRUE(std::is_sorted(recorder.counts.begin(), recorder.counts.end()));
    EXPECT_EQ(recorder.counts.back(), Count);
    // Bounded buffering: the window's rows wait in their slots and at most a window's more are being
    // handed on, so no row starts two windows ahead of the rows handed on, and the first rows are handed on
    // long before the last point is computed.
    EXPECT_FALSE(recorder.aheadOfWindow) << jobs;
    EXPECT_LE(recorder.startedBeforeFirstTake, 2 * RowWindow(jobs)) << jobs;
  }
  Recorder none;
  EXPECT_EQ(none.Run(0, 4), 0u);
  EXPECT_EQ(none.taken, "");
}

// A stop from outside, or a row that was stopped before it was done: the rows done in order before it are
// handed on, and nothing after.
TEST(StreamInOrder, AStopHandsOnTheRowsDoneInOrderAndNoMore) {
  for (unsigned jobs : {1u, 3u}) {
    std::atomic<bool> stop{false};
    std::uint64_t stopAt = 0;
    std::string taken;
    const std::uint64_t count = StreamInOrder<std::string>(
        100000, jobs, Numbered,
        [&](std::span<std::string> rows, std::uint64_t handedOn) {
          taken += Joined(rows);
          if (handedOn >= 10 && !stop) {
            stop = true;
            stopAt = handedOn;
          }
        },
        StopToken(stop));
    EXPECT_GE(count, stopAt);
    EXPECT_LE(count, stopAt + RowWindow(jobs));
    EXPECT_EQ(taken, RowsFrom(0, count)) << jobs;

    taken.clear();
    EXPECT_EQ(StreamInOrder<std::string>(
                  1000, jobs,
                  [](std::uint64_t i) -> std::optional<std::string> {
                    if (i == 300) return std::nullopt;  // its reference was stopped
                    return Numbered(i);
                  },
                  [&](std::span<std::string> rows, std::uint64_t) { taken += Joined(rows); }),
              300u);
    EXPECT_EQ(taken, RowsFrom(0, 300)) << jobs;
  }
}

// An exception from any of the three, on any of the threads, ends the run and reaches the caller once every
// thread has ended: no deadlock at the join, no thread left to terminate the program, and nothing handed on
// after it.
TEST(StreamInOrder, AnExceptionFromAnyCallEndsTheRunAndIsThrownAgain) {
  enum class Where { Make, Take, CaughtUp };
  for (const Where where : {Where::Make, Where::Take, Where::CaughtUp}) {
    for (unsigned jobs : {1u, 2u, 4u}) {
      std::string taken;
      std::uint64_t takes = 0, takesWhenThrown = 0;
      auto run = [&] {
        StreamInOrder<std::string>(
            100000, jobs,
            [&](std::uint64_t i) {
              if (where == Where::Make && i == 500) throw std::length_error("row 500");
              return Numbered(i);
            },
            [&](std::span<std::string> rows, std::uint64_t handedOn) {
              if (where == Where::Take && handedOn >= 1000) throw std::bad_alloc();
              ++takes;
              taken += Joined(rows);
            },
            {},
            [&] {
              if (where == Where::CaughtUp && takes >= 100) {
                takesWhenThrown = takes;
                throw std::runtime_error("cannot flush");
              }
            });
      };
      switch (where) {
        case Where::Make:
          EXPECT_THROW(run(), std::length_error) << jobs;
          EXPECT_TRUE(RowsFrom(0, 500).starts_with(taken)) << jobs;
          break;
        case Where::Take:
          EXPECT_THROW(run(), std::bad_alloc) << jobs;
          EXPECT_TRUE(RowsFrom(0, 1000).starts_with(taken)) << jobs;
          break;
        case Where::CaughtUp:
          EXPECT_THROW(run(), std::runtime_error) << jobs;
          EXPECT_GE(takesWhenThrown, 100u);
          EXPECT_EQ(takes, takesWhenThrown) << "nothing is handed on after the failure";
          break;
      }
      EXPECT_TRUE(RowsFrom(0, 100000).starts_with(taken)) << jobs;
    }
  }
}

// A finished row never waits behind a slow one: once every row done so far is handed on, `caughtUp` is told
// so while the slow row is still being computed. Row 2 waits until then (or for ten seconds at most, and then
// the test fails).
TEST(StreamInOrder, TellsWhenEveryRowDoneIsHandedOnWhileASlowRowIsComputed) {
  for (unsigned jobs : {1u, 2u}) {
    std::mutex mutex;
    std::condition_variable told;
    std::uint64_t handedOnWhenCaughtUp = 0;
    bool rowTwoWaitedInVain = false;
    std::uint64_t handedOn = 0;
    StreamInOrder<std::string>(
        3, jobs,
        [&](std::uint64_t i) {
          if (i == 2) {
            std::unique_lock lock(mutex);
            rowTwoWaitedInVain =
                !told.wait_for(lock, std::chrono::seconds(10), [&] { return handedOnWhenCaughtUp == 2; });
          }
          return Numbered(i);
        },
        [&](std::span<std::string>, std::uint64_t count) { handedOn = count; }, {},
        [&] {
          const std::lock_guard lock(mutex);
          handedOnWhenCaughtUp = handedOn;
          told.notify_all();
        });
    EXPECT_FALSE(rowTwoWaitedInVain) << jobs;
    EXPECT_EQ(handedOn, 3u);
  }
}

}  // namespace
}  // namespace kelvor::study
