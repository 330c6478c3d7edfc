#include "cli/sweep.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include "calc/fault_check.h"

namespace kelvor::cli {

std::vector<long double> SweepPoints(long double from, long double to, std::size_t count) {
  if (count == 1) return {from};
  std::vector<long double> points(count);
  const auto last = static_cast<long double>(count - 1);
  ClearFaultsBefore(from, to);
  for (std::size_t i = 0; i < count; ++i) {
    points[i] = Checked(from + (to - from) * static_cast<long double>(i) / last);
  }
  return points;
}

std::vector<DesignOutcome> RunSweep(const DriveParameters& base, long double DriveParameters::*field,
                                    std::span<const long double> points, unsigned jobs) {
  std::vector<DesignOutcome> outcomes(points.size());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    SetCalculationFloatingPointMode();
    for (std::size_t i = next++; i < points.size(); i = next++) {
      DriveParameters p = base;
      p.*field = points[i];
      outcomes[i] = EvaluateDesign(p);
    }
  };

  const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(points.size(), 1));
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(threads - 1);
    try {
      while (helpers.size() + 1 < threads) helpers.emplace_back(work);
    } catch (const std::system_error&) {
      // No more threads to be had: those that started, and this one, share the points all the same.
    }
    work();
  }  // every helper has joined, so every outcome is written
  return outcomes;
}

unsigned DefaultJobs() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kelvor::cli
