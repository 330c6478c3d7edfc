#include "study/search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

namespace kelvor::study {
namespace {

// (x - 0.3)^2 + (y - 0.7)^2, least at (0.3, 0.7); with the limit x + y <= 0.5 the least is 0.125 at
// (0.05, 0.45), where the limit is active.
struct Bowl {
  bool limited = false;
  Trial operator()(std::span<const double> x) const {
    Trial t;
    t.usable = true;
    const long double dx = x[0] - 0.3L, dy = x[1] - 0.7L;
    t.cost = dx * dx + dy * dy;
    t.feasible = true;
    if (limited) {
      const long double sum = static_cast<long double>(x[0]) + x[1];
      t.violations.push_back(static_cast<double>(sum - 0.5L));
      t.feasible = sum <= 0.5L;
    }
    return t;
  }
  Trial operator()(std::span<const double> x, unsigned) const { return (*this)(x); }
};

SearchResult SearchBox(const TrialFunction& trial, std::size_t limits, unsigned jobs,
                       const StopToken& stop = {}) {
  return Search(2, limits, trial, DefaultBudget(2), {jobs, stop});
}

TEST(Search, FindsTheLeastWithAndWithoutAnActiveLimit) {
  const SearchResult free = SearchBox(Bowl{false}, 0, 2);
  ASSERT_TRUE(free.found);
  EXPECT_LT(free.cost, 1e-18L);
  EXPECT_NEAR(free.best[0], 0.3, 1e-9);
  EXPECT_NEAR(free.best[1], 0.7, 1e-9);

  const SearchResult limited = SearchBox(Bowl{true}, 1, 2);
  ASSERT_TRUE(limited.found);
  EXPECT_LE(static_cast<long double>(limited.best[0]) + limited.best[1], 0.5L);  // exactly
  EXPECT_LT(std::fabs(limited.cost - 0.125L), 1e-9L);
  EXPECT_LE(limited.trials,
            DefaultBudget(2).globalTrials + DefaultBudget(2).starts * DefaultBudget(2).localTrials);
}

TEST(Search, TheAnswerAndTheTrialsAreTheSameForAnyNumberOfJobs) {
  const SearchResult one = SearchBox(Bowl{true}, 1, 1);
  for (unsigned jobs : {2u, 3u, 8u}) {
    const SearchResult more = SearchBox(Bowl{true}, 1, jobs);
    EXPECT_EQ(more.best, one.best) << jobs;
    EXPECT_EQ(more.trials, one.trials) << jobs;
  }
}

TEST(Search, NothingFeasibleIsNotFound) {
  const TrialFunction unusable = [](std::span<const double>, unsigned) { return Trial{}; };
  const SearchResult none = SearchBox(unusable, 0, 2);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.trials, DefaultBudget(2).globalTrials);  // no design to refine from
  const TrialFunction alwaysBroken = [](std::span<const double> x, unsigned) {
    Trial t;
    t.usable = true;
    t.cost = x[0];
    t.violations = {1 + x[1]};
    return t;
  };
  const SearchResult broken = SearchBox(alwaysBroken, 1, 2);
  EXPECT_FALSE(broken.found);
  // The design that came closest breaks its limit least: x[1] as small as the search could make it.
  ASSERT_EQ(broken.closest.size(), 2u);
  EXPECT_LT(broken.closest[1], 1e-6);
  EXPECT_TRUE(none.closest.empty());
}

// The global phase's trials, one after another, may each use every thread of the search; the refinements'
// share them.
TEST(Search, ATrialIsToldTheThreadsItMayUse) {
  for (unsigned jobs : {1u, 2u, 6u}) {
    std::atomic<std::uint64_t> trials{0};
    std::atomic<unsigned> globalThreads{0}, fewestInRefinements{1024}, mostInRefinements{0};
    const TrialFunction counting = [&](std::span<const double> x, unsigned threads) {
      if (++trials <= DefaultBudget(2).globalTrials) {
        globalThreads = threads;
      } else {
        fewestInRefinements = std::min(fewestInRefinements.load(), threads);
        mostInRefinements = std::max(mostInRefinements.load(), threads);
      }
      return Bowl{false}(x);
    };
    (void)SearchBox(counting, 0, jobs);
    EXPECT_EQ(globalThreads.load(), jobs);
    // Three refinements: at least a third of the threads each, and never more than the search has.
    EXPECT_GE(fewestInRefinements.load(), std::max(1u, jobs / 3)) << jobs;
    EXPECT_LE(mostInRefinements.load(), jobs) << jobs;
  }
}

TEST(Search, AStopEndsTheSearchWithTheBestSoFar) {
  std::atomic<bool> stop{false};
  std::atomic<int> trials{0};
  const TrialFunction stopping = [&](std::span<const double> x, unsigned) {
    if (++trials == 50) stop = true;
    return Bowl{false}(x);
  };
  const SearchResult stopped = SearchBox(stopping, 0, 2, StopToken(stop));
  EXPECT_TRUE(stopped.stopped);
  EXPECT_TRUE(stopped.found);
  EXPECT_EQ(stopped.trials, 50u);
}

// A trial's exception, in the global phase on the calling thread or in a refinement on any thread, ends the
// search on every thread and reaches the caller as it was thrown (NLopt alone would make most of them a
// failure of its own, and std::bad_alloc would leave a refinement's thread and end the program). The trials
// after the throw take 50 ms each, so that the other threads run only the few they had begun, however long
// the throwing thread waits for a core on a loaded machine before it tells them to stop.
TEST(Search, ATrialsExceptionOnAnyThreadReachesTheCaller) {
  const std::uint64_t globalTrials = DefaultBudget(2).globalTrials;
  for (const std::uint64_t throwAt : {globalTrials / 2, globalTrials + 30}) {
    for (unsigned jobs : {1u, 3u}) {
      std::atomic<std::uint64_t> trials{0};
      const TrialFunction failing = [&](std::span<const double> x, unsigned) {
        const std::uint64_t trial = ++trials;
        if (trial == throwAt) {
          if (throwAt > globalTrials) throw std::bad_alloc();
          throw std::domain_error("trial");
        }
        if (trial > throwAt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return Bowl{true}(x);
      };
      if (throwAt > globalTrials) {
        EXPECT_THROW(SearchBox(failing, 1, jobs), std::bad_alloc) << jobs;
        EXPECT_LT(trials.load(), globalTrials + 30 + 3 * jobs) << "the other refinements end too";
      } else {
        EXPECT_THROW(SearchBox(failing, 1, jobs), std::domain_error) << jobs;
        EXPECT_EQ(trials.load(), throwAt);
      }
    }
  }
}

}  // namespace
}  // namespace kelvor::study
