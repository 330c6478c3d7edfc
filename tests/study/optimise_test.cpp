// The optimiser on real designs with known answers: the best of a fine grid of the same ranges, every design
// of it evaluated as the window would.

#include "study/optimise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/numeric_text.h"
#include "study/stream.h"
#include "study/sweep.h"
#include "study/threads.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

VariedInput Varied(long double DriveParameters::*field, const char* name, const char* lo, const char* hi) {
  return {field, name, ParseNumber(lo, '.'), ParseNumber(hi, '.'), lo, hi};
}

// The largest F over the grid of the varied inputs' ranges with `count` points each, among the designs that
// calculate and keep P at or below `mostPower`.
long double BestGridForce(const Problem& problem, std::size_t count, long double mostPower) {
  std::vector<SweepAxis> axes;
  for (const VariedInput& input : problem.varied) {
    axes.push_back({input.field, input.name, Spacing::Linear, input.lo, input.hi, count, {}});
  }
  std::vector<long double> forces(GridSize(axes), -1);
  StreamInOrder<int>(
      forces.size(), DefaultJobs(),
      [&](std::uint64_t i) {
        const DesignOutcome outcome = EvaluateDesign(AtPoint(problem.base, axes, GridPoint(axes, i)));
        if (outcome.kind == DesignOutcome::Kind::Calculated && outcome.results.P <= mostPower) {
          forces[i] = outcome.results.F;
        }
        return std::optional<int>(0);
      },
      [](std::span<int>, std::uint64_t) {});
  long double best = -1;
  for (long double force : forces) best = std::max(best, force);
  return best;
}

// One input: the force over the coil's height has one peak inside the range.
TEST(Optimise, OneInputIsAtLeastAsGoodAsTheBestOfAFineGrid) {
  Problem problem;
  problem.base = DefaultDesign();
  problem.varied = {Varied(&DriveParameters::H, "H", "0.001", "0.03")};
  const OptimiseAnswer answer = Optimise(problem, {});
  ASSERT_TRUE(answer.found);
  const long double grid = BestGridForce(problem, 10001, 1e300L);
  EXPECT_GE(answer.results.F, grid * (1 - 1e-9L)) << test::Show(answer.results.F) << " " << test::Show(grid);
  EXPECT_TRUE(answer.parameters.H > 0.001L && answer.parameters.H < 0.03L);
}

// Two inputs and a limit that holds at the optimum: the force grows with the voltage, and so does the power.
TEST(Optimise, AnActiveLimitHoldsExactlyAndTheValueMatchesTheBestFeasibleGridPoint) {
  Problem problem;
  problem.base = DefaultDesign();
  problem.varied = {Varied(&DriveParameters::U, "U", "1", "30"),
                    Varied(&DriveParameters::H, "H", "0.001", "0.03")};
  problem.limits = {{&DriveResults::P, "P", Relation::AtMost, ParseNumber("0.5", '.')}};
  const OptimiseAnswer answer = Optimise(problem, {});
  ASSERT_TRUE(answer.found);
  EXPECT_LE(answer.results.P, 0.5L) << test::Show(answer.results.P);
  EXPECT_GE(answer.results.P, 0.5L * (1 - 1e-6L)) << "the limit is active";
  const long double grid = BestGridForce(problem, 101, 0.5L);
  EXPECT_GE(answer.results.F, grid * (1 - 1e-6L)) << test::Show(answer.results.F) << " " << test::Show(grid);
}

}  // namespace
}  // namespace kelvor::study
