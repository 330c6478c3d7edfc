#include "study/search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <mutex>
#include <nlopt.hpp>
#include <optional>
#include <stdexcept>

#include "calc/fault_check.h"
#include "study/threads.h"

namespace kelvor::study {
namespace {

// Each design a refinement starts from lies at least this far from every other, in some input's share of its
// range.
constexpr double StartSpacing = 0.05;
// The refinements' first step, and the step at which they end, in shares of each range.
constexpr double LocalFirstStep = 0.05;
constexpr double LocalLastStep = 1e-13;
// What a design with no cost costs before any design with one was seen.
constexpr double NoCostYet = 1e300;

struct Record {
  std::vector<double> x;
  Trial trial;
};

// How much a trial breaks its limits: the sum of its positive violations.
double Broken(const Trial& trial) {
  double sum = 0;
  for (double v : trial.violations) sum += std::max(v, 0.0);
  return sum;
}

// The best feasible trial so far, and the usable one that broke its limits least; the first of equal cost
// (or of equal breach) wins, as trials run in a fixed order.
struct Best {
  std::optional<Record> record;
  std::optional<Record> closest;
  void Offer(const std::vector<double>& x, const Trial& trial) {
    if (trial.feasible && (!record || trial.cost < record->trial.cost)) record = Record{x, trial};
    if (trial.usable && !trial.feasible && (!closest || Broken(trial) < Broken(closest->trial))) {
      closest = Record{x, trial};
    }
  }
  void Offer(const Best& other) {
    if (other.record) Offer(other.record->x, other.record->trial);
    if (other.closest) Offer(other.closest->x, other.closest->trial);
  }
};

// Costs that let a search without constraints steer clear of infeasible designs: worse than the worst cost
// seen, and the more so the more a limit is broken.
struct Penalty {
  double worst = -std::numeric_limits<double>::infinity();
  double best = std::numeric_limits<double>::infinity();

  void See(const Trial& trial) {
    if (!trial.usable) return;
    worst = std::max(worst, static_cast<double>(trial.cost));
    best = std::min(best, static_cast<double>(trial.cost));
  }
  double Of(const Trial& trial) const {
    if (trial.feasible) return static_cast<double>(trial.cost);
    if (!(worst >= best)) return NoCostYet;
    const double spread = std::max(worst - best, std::fabs(worst) * 1e-3 + 1e-300);
    double broken = 0;
    for (double v : trial.violations) broken += std::max(v, 0.0);
    return worst + spread * (trial.usable ? 1 + std::min(broken, 1e6) : 1e7);
  }
};

std::vector<double> Midpoint(std::size_t dimension) {
  return std::vector<double>(dimension, 0.5);
}

// What ends every phase early: a stop requested, or an exception on some thread, which is kept to be thrown
// again once every thread has ended. NLopt turns an exception from its callback into a code of its own (and
// any but std::bad_alloc into a plain failure), so a trial's exception is kept here and NLopt told to stop.
class Halt {
 public:
  explicit Halt(const StopToken& stop) : stop_(stop) {}

  // Runs one trial inside NLopt's callback.
  template <typename Run>
  auto Guard(Run&& run) {
    if (stop_.Requested() || failed_.load()) throw nlopt::forced_stop();
    try {
      return run();
    } catch (...) {
      Keep(std::current_exception());
      throw nlopt::forced_stop();
    }
  }
  void Keep(std::exception_ptr exception) {
    const std::lock_guard lock(mutex_);
    if (!first_) first_ = exception;
    failed_ = true;
  }
  void ThrowIfFailed() {
    if (failed_.load()) std::rethrow_exception(first_);
  }

 private:
  StopToken stop_;
  std::atomic<bool> failed_{false};
  std::mutex mutex_;
  std::exception_ptr first_;
};

// Runs `opt` from `x`; the search's own records keep what it found, so how NLopt ended does not matter.
bool RunOptimiser(nlopt::opt& opt, std::vector<double>& x) {
  double value = 0;
  try {
    opt.optimize(x, value);
  } catch (const nlopt::forced_stop&) {
    return false;
  } catch (const std::runtime_error&) {  // roundoff-limited, or a failure inside NLopt
  } catch (const std::invalid_argument&) {
  }
  return true;
}

// The starting points of the refinements, up to `starts` of them: the usable global trials in order of
// preference (the feasible ones by cost, then the others by how much they break the limits, then by cost),
// each taken when it lies at least StartSpacing from every one taken before in some input's share of its
// range.
std::vector<std::vector<double>> Starts(const std::vector<Record>& history, std::size_t starts) {
  std::vector<const Record*> order;
  for (const Record& record : history) {
    if (record.trial.usable) order.push_back(&record);
  }
  auto broken = [](const Record* r) { return Broken(r->trial); };
  std::stable_sort(order.begin(), order.end(), [&](const Record* a, const Record* b) {
    if (a->trial.feasible != b->trial.feasible) return a->trial.feasible;
    if (!a->trial.feasible && broken(a) != broken(b)) return broken(a) < broken(b);
    return a->trial.cost < b->trial.cost;
  });
  std::vector<std::vector<double>> chosen;
  for (const Record* record : order) {
    if (chosen.size() == starts) break;
    const bool apart = std::ranges::all_of(chosen, [&](const std::vector<double>& c) {
      for (std::size_t i = 0; i < c.size(); ++i) {
        if (std::fabs(c[i] - record->x[i]) >= StartSpacing) return true;
      }
      return false;
    });
    if (apart) chosen.push_back(record->x);
  }
  return chosen;
}

struct Refinement {
  Best best;
  std::uint64_t trials = 0;
  bool stopped = false;
};

}  // namespace

SearchBudget DefaultBudget(std::size_t dimension) {
  return {100 + 100 * dimension, 3, 60 + 60 * dimension};
}

SearchResult Search(std::size_t dimension, std::size_t limits, const TrialFunction& trial,
                    const SearchBudget& budget, const RunControl& control,
                    const std::function<void(std::uint64_t)>& onTrial) {
  SetCalculationFloatingPointMode();
  Halt halt(control.stop);
  std::atomic<std::uint64_t> trials{0};
  const unsigned jobs = JobsOf(control);
  auto run = [&](std::span<const double> x, unsigned threads) {
    Trial t = trial(x, threads);
    const std::uint64_t count = ++trials;
    if (onTrial) onTrial(count);
    return t;
  };
  SearchResult result;

  // The global phase, on this thread: DIRECT-L decides each trial from the ones before.
  std::vector<Record> history;
  Best best;
  Penalty penalty;
  {
    nlopt::opt global(nlopt::GN_DIRECT_L, static_cast<unsigned>(dimension));
    global.set_lower_bounds(0.0);
    global.set_upper_bounds(1.0);
    global.set_maxeval(static_cast<int>(budget.globalTrials));
    std::function<double(std::span<const double>)> step = [&](std::span<const double> x) {
      Record record{std::vector<double>(x.begin(), x.end()), halt.Guard([&] { return run(x, jobs); })};
      best.Offer(record.x, record.trial);
      penalty.See(record.trial);
      const double cost = penalty.Of(record.trial);
      history.push_back(std::move(record));
      return cost;
    };
    global.set_min_objective(
        [](unsigned n, const double* x, double*, void* data) -> double {
          return (*static_cast<std::function<double(std::span<const double>)>*>(data))(
              std::span<const double>(x, n));
        },
        &step);
    std::vector<double> x = Midpoint(dimension);
    result.stopped = !RunOptimiser(global, x);
    halt.ThrowIfFailed();
  }

  // The refinements, each on its own and all from what the global phase found, so that they may run in any
  // order on any number of threads.
  const std::vector<std::vector<double>> starts =
      result.stopped ? std::vector<std::vector<double>>{} : Starts(history, budget.starts);
  std::vector<Refinement> refinements(starts.size());
  std::atomic<std::size_t> nextStart{0};
  const std::size_t refining = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(starts.size(), 1));
  // The search's threads shared out among the refinements under way: a last refinement running alone has
  // them all.
  std::atomic<unsigned> running{0};
  const auto sharedThreads = [&] { return std::max(1u, jobs / std::max(1u, running.load())); };
  auto refineFrom = [&](std::size_t s) {
    Refinement& refinement = refinements[s];
    nlopt::opt local(nlopt::LN_COBYLA, static_cast<unsigned>(dimension));
    local.set_lower_bounds(0.0);
    local.set_upper_bounds(1.0);
    local.set_maxeval(static_cast<int>(budget.localTrials));
    local.set_initial_step(LocalFirstStep);
    local.set_xtol_abs(LocalLastStep);
    // NLopt asks for the cost and then each limit at one point: the trial is run once for them all.
    std::vector<double> lastX;
    Trial last;
    auto at = [&](const double* x) -> const Trial& {
      if (lastX.size() != dimension || !std::equal(lastX.begin(), lastX.end(), x)) {
        lastX.assign(x, x + dimension);
        last = halt.Guard([&] { return run(lastX, sharedThreads()); });
        ++refinement.trials;
        refinement.best.Offer(lastX, last);
      }
      return last;
    };
    // COBYLA weighs the limits itself: a usable design's cost is its own even where a limit is broken.
    std::function<double(const double*)> cost = [&](const double* x) {
      const Trial& t = at(x);
      return t.usable ? static_cast<double>(t.cost) : penalty.Of(t);
    };
    std::vector<std::function<double(const double*)>> constraints;
    for (std::size_t k = 0; k < limits; ++k) {
      constraints.emplace_back([&, k](const double* x) {
        const Trial& t = at(x);
        return t.usable ? t.violations[k] : 1.0;
      });
    }
    auto call = [](unsigned, const double* x, double*, void* data) -> double {
      return (*static_cast<std::function<double(const double*)>*>(data))(x);
    };
    local.set_min_objective(call, &cost);
    for (auto& constraint : constraints) local.add_inequality_constraint(call, &constraint, 0.0);
    std::vector<double> x = starts[s];
    refinement.stopped = !RunOptimiser(local, x);
  };
  auto refine = [&] {
    SetCalculationFloatingPointMode();
    try {
      for (std::size_t s = nextStart++; s < starts.size(); s = nextStart++) {
        ++running;
        refineFrom(s);
        --running;
      }
    } catch (...) {  // from NLopt itself: out of memory
      halt.Keep(std::current_exception());
    }
  };
  RunOnThreads(refining, refine);
  halt.ThrowIfFailed();

  for (const Refinement& refinement : refinements) {
    best.Offer(refinement.best);
    result.stopped = result.stopped || refinement.stopped;
  }
  result.trials = trials.load();
  if (best.record) {
    result.found = true;
    result.best = best.record->x;
    result.cost = best.record->trial.cost;
  } else if (best.closest) {
    result.closest = best.closest->x;
  }
  return result;
}

}  // namespace kelvor::study
