#include "study/threads.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace kelvor::study {
namespace {

// As nproc counts: the CPUs in the affinity mask, which taskset, a cpuset or a batch system narrows below the
// machine's. Checked on this thread, whose mask is narrowed to its first CPU for the test.
TEST(DefaultJobs, CountsTheCpusTheProcessMayRunOn) {
  cpu_set_t all;
  CPU_ZERO(&all);
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(DefaultJobs(), static_cast<unsigned>(CPU_COUNT(&all)));

  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned narrowed = DefaultJobs();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(narrowed, 1u);
}

TEST(RunOnThreads, RunsTheWorkOnEveryThreadAndHandsBackTheFirstException) {
  std::atomic<int> runs{0};
  RunOnThreads(4, [&] { ++runs; });
  EXPECT_EQ(runs, 4);

  // Every thread throws; each one's exception is caught, the threads all end, and one reaches the caller.
  for (std::size_t threads : {1u, 2u, 8u}) {
    std::atomic<int> ended{0};
    EXPECT_THROW(RunOnThreads(threads,
                              [&] {
                                ++ended;
                                throw std::out_of_range("from a thread");
                              }),
                 std::out_of_range);
    EXPECT_EQ(ended, static_cast<int>(threads));
  }
  // One thread fails while the others finish their work.
  std::atomic<int> finished{0};
  std::atomic<bool> thrown{false};
  EXPECT_THROW(RunOnThreads(3,
                            [&] {
                              if (!thrown.exchange(true)) throw std::invalid_argument("one of three");
                              ++finished;
                            }),
               std::invalid_argument);
  EXPECT_EQ(finished, 2);
}

// A front end's own thread watches while the work runs elsewhere: it may stop the work (here after its third
// look), it looks once more after the work has ended, and the work's exception reaches it.
TEST(RunWatched, WatchesFromTheCallingThreadUntilTheWorkHasEnded) {
  std::atomic<bool> stop{false};
  std::atomic<int> steps{0};
  int looks = 0;
  int stepsAtLastLook = -1;
  const std::thread::id caller = std::this_thread::get_id();
  bool watchedHere = true;
  RunWatched(
      [&] {
        while (!stop) {
          ++steps;
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      },
      [&] {
        watchedHere = watchedHere && std::this_thread::get_id() == caller;
        if (++looks == 3) stop = true;
        stepsAtLastLook = steps;
      },
      std::chrono::milliseconds(5));
  EXPECT_TRUE(watchedHere);
  EXPECT_GE(looks, 4);
  EXPECT_EQ(stepsAtLastLook, steps.load()) << "the last look comes after the work has ended";

  EXPECT_THROW(RunWatched([] { throw std::overflow_error("work"); }, [] {}, std::chrono::milliseconds(5)),
               std::overflow_error);
  std::atomic<bool> ended{false};
  EXPECT_THROW(RunWatched([&] { ended = true; }, [] { throw std::underflow_error("watch"); },
                          std::chrono::milliseconds(5)),
               std::underflow_error);
  EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace kelvor::study
