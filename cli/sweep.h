#pragma once
// The sweep engine: the points of a sweep, and the outcome of the design at each point, computed in parallel.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "calc/drive_parameters.h"
#include "design/evaluate_design.h"

namespace kelvor::cli {

// The `count` points from + (to - from) i / (count - 1), i = 0 .. count - 1, each evaluated as written in
// extended precision; a count of 1 gives `from` alone. Throws FloatingPointError when a point cannot be
// formed (a range wider than the largest extended value overflows), so no point is infinite or NaN.
std::vector<long double> SweepPoints(long double from, long double to, std::size_t count);

// The design `base` with `field` set to each point in turn, evaluated on `jobs` threads, the calling thread
// among them. Outcome i belongs to points[i], whatever the number of jobs; each thread sets the calculation's
// floating-point mode itself, and its fault flags are its own, so points never disturb each other.
std::vector<DesignOutcome> RunSweep(const DriveParameters& base, long double DriveParameters::*field,
                                    std::span<const long double> points, unsigned jobs);

// One job per core, at least one.
unsigned DefaultJobs();

}  // namespace kelvor::cli
