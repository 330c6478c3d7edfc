#include "cli/sweep.h"

#include <algorithm>
#include <thread>

#include "calc/fault_check.h"
#include "cli/parallel_for.h"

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
  ParallelFor(points.size(), jobs, [&](std::size_t i) {
    DriveParameters p = base;
    p.*field = points[i];
    outcomes[i] = EvaluateDesign(p);
  });
  return outcomes;
}

unsigned DefaultJobs() {
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace kelvor::cli
