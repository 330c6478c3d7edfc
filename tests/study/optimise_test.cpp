// The optimiser on real designs with known answers: the best of a fine grid of the same ranges, every design
// of it evaluated as the window would.

#include "study/optimise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "study/coil_sums_cache.h"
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
// calculate and keep P at or below `mostPower`. Designs of one geometry share its coil sums (the same bits as
// computed afresh), so a grid over the supply costs one calculation of the sums per geometry.
long double BestGridForce(const Problem& problem, std::size_t count, long double mostPower) {
  CoilSumsCache sums(1024);
  std::vector<SweepAxis> axes;
  for (const VariedInput& input : problem.varied) {
    axes.push_back({input.field, input.name, Spacing::Linear, input.lo, input.hi, count, {}});
  }
  std::vector<long double> forces(GridSize(axes), -1);
  StreamInOrder<int>(
      forces.size(), DefaultJobs(),
      [&](std::uint64_t i) {
        const DesignOutcome outcome =
            EvaluateDesign(AtPoint(problem.base, axes, GridPoint(axes, i)), {}, sums.Source());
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

// The search with each geometry's sums shared between its trials finds the answer of every trial computed
// afresh, bit for bit, with the same number of designs: over the wire and the voltage (one geometry) and over
// the coil's outer radius and the wire, on two threads.
TEST(Optimise, SharedSumsGiveTheAnswerOfEveryTrialAfresh) {
  Problem problem;
  problem.base = DefaultDesign();
  problem.limits = {{&DriveResults::P, "P", Relation::AtMost, 1}};
  const std::vector<VariedInput> cases[] = {
      {Varied(&DriveParameters::D, "D", "0.00002", "0.001"), Varied(&DriveParameters::U, "U", "1", "24")},
      {Varied(&DriveParameters::R2, "R2", "0.006", "0.03"),
       Varied(&DriveParameters::D, "D", "0.00002", "0.001")},
  };
  for (const std::vector<VariedInput>& varied : cases) {
    problem.varied = varied;
    problem.reuse = false;
    const OptimiseAnswer afresh = Optimise(problem, {2, {}});
    problem.reuse = true;
    const OptimiseAnswer shared = Optimise(problem, {2, {}});
    ASSERT_TRUE(afresh.found);
    ASSERT_TRUE(shared.found);
    EXPECT_EQ(shared.texts, afresh.texts);
    EXPECT_EQ(shared.evaluations, afresh.evaluations);
    for (const auto& input : FormInputs) {
      EXPECT_TRUE(test::SameBits(shared.parameters.*input.field, afresh.parameters.*input.field))
          << input.name;
    }
    for (const auto& result : FormResults) {
      EXPECT_TRUE(test::SameBits(shared.results.*result.field, afresh.results.*result.field)) << result.name;
    }
  }
}

}  // namespace
}  // namespace kelvor::study
