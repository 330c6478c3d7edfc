// The optimiser through study/ alone, quickly: on a design evaluator put in EvaluateDesign's place, and one
// geometry's force sums computed once.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "study/optimise.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

VariedInput Varied(long double DriveParameters::*field, const char* name, const char* lo, const char* hi) {
  return {field, name, ParseNumber(lo, '.'), ParseNumber(hi, '.'), lo, hi};
}

// A stand-in for the calculation: F = 1 - (H - 0.01)^2 / 0.0001 and P = U, with the rule H >= 0.002. Every
// design the optimiser tries goes through it, and its best design is H = 0.01.
TEST(Optimise, EvaluatesEveryDesignThroughTheEvaluatorPutInPlace) {
  std::atomic<std::uint64_t> calls{0};
  Problem problem;
  problem.base = DefaultDesign();
  problem.varied = {Varied(&DriveParameters::H, "H", "0.001", "0.03"),
                    Varied(&DriveParameters::U, "U", "1", "2")};
  problem.limits = {{&DriveResults::P, "P", Relation::AtMost, 1.5L}};
  problem.evaluate = [&](const DriveParameters& p) {
    ++calls;
    DesignOutcome outcome;
    if (p.H < 0.002L) {
      outcome.kind = DesignOutcome::Kind::BrokenRule;
      outcome.message = "H >= 0.002";
      return outcome;
    }
    const long double off = p.H - 0.01L;
    outcome.results.F = 1 - off * off / 0.0001L;
    outcome.results.P = p.U;
    return outcome;
  };
  for (unsigned jobs : {1u, 3u}) {
    calls = 0;
    const OptimiseAnswer answer = Optimise(problem, {jobs, {}});
    ASSERT_TRUE(answer.found);
    EXPECT_EQ(answer.evaluations, calls.load());
    EXPECT_TRUE(test::RelativelyNear(answer.parameters.H, 0.01L, 1e-6L)) << test::Show(answer.parameters.H);
    EXPECT_LE(answer.results.P, 1.5L);
    EXPECT_TRUE(test::SameBits(ParseNumber(answer.texts[0], '.'), answer.parameters.H)) << answer.texts[0];
  }
}

// Varying the wire and the voltage leaves the geometry as it is: the search computes its force sums once, and
// its answer's results are those of the design computed afresh.
TEST(Optimise, TrialsOfOneGeometryComputeItsForceSumsOnce) {
  SetCalculationFloatingPointMode();
  Problem problem;
  problem.base = DefaultDesign();
  problem.varied = {Varied(&DriveParameters::D, "D", "0.00002", "0.001"),
                    Varied(&DriveParameters::U, "U", "1", "24")};
  problem.limits = {{&DriveResults::P, "P", Relation::AtMost, 1}};
  CoilSumsCache sums(1);
  problem.sums = &sums;
  const OptimiseAnswer answer = Optimise(problem, {2, {}});
  ASSERT_TRUE(answer.found);
  EXPECT_EQ(sums.counts().computed, 1u);
  EXPECT_EQ(sums.counts().reused + 1, answer.evaluations);
  const DesignOutcome afresh = EvaluateDesign(answer.parameters);
  for (const FormResult& result : FormResults) {
    EXPECT_TRUE(test::SameBits(answer.results.*result.field, afresh.results.*result.field)) << result.name;
  }
}

}  // namespace
}  // namespace kelvor::study
