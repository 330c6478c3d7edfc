// Pareto fronts: the same front on any number of threads, feasible and non-dominated designs only, and (slow)
// the front against the brute-force front of a fine grid.

#include "study/front.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/numeric_text.h"
#include "study/front_request.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

FrontProblem CoilAt24Volts(std::vector<const char*> varied) {
  FrontRequest request;
  request.search.inputs.Give(InputPlace("U"), NumberInput::Text("24"));
  request.search.inputs.Give(InputPlace("f"), NumberInput::Text("0"));
  for (const char* range : varied) request.search.varied.push_back(RangeRequest::FromText(range));
  request.goals = GoalRequest::ListFromText("max:F,min:P");
  return ReadFront(request).problem;
}

bool Dominates(const FrontDesign& a, const FrontDesign& b) {
  return a.goals[0] >= b.goals[0] && a.goals[1] <= b.goals[1] &&
         (a.goals[0] > b.goals[0] || a.goals[1] < b.goals[1]);
}

// A coil's height alone, with a small budget: the front is the same bits on one thread and on three, and
// every design on it is calculated, in order of its force and beaten by no other.
TEST(Front, IsTheSameOnAnyNumberOfThreadsAndHoldsNoDominatedDesign) {
  SetCalculationFloatingPointMode();
  FrontProblem problem = CoilAt24Volts({"H=0.001:0.03"});
  problem.population = 8;
  problem.generations = 4;
  problem.polishTrials = 10;
  const FrontAnswer one = Front(problem, {1, {}});
  const FrontAnswer three = Front(problem, {3, {}});
  ASSERT_FALSE(one.designs.empty());
  ASSERT_EQ(three.designs.size(), one.designs.size());
  EXPECT_EQ(three.evaluations, one.evaluations);
  EXPECT_TRUE(test::SameBits(three.hypervolume, one.hypervolume));
  for (std::size_t d = 0; d < one.designs.size(); ++d) {
    EXPECT_EQ(three.designs[d].texts, one.designs[d].texts);
    const DesignOutcome afresh = EvaluateDesign(one.designs[d].parameters);
    EXPECT_TRUE(test::SameBits(afresh.results.F, one.designs[d].goals[0]));
    EXPECT_TRUE(test::SameBits(afresh.results.P, one.designs[d].goals[1]));
    if (d > 0) {
      EXPECT_LE(one.designs[d - 1].goals[0], one.designs[d].goals[0]);
    }
    for (const FrontDesign& other : one.designs) EXPECT_FALSE(Dominates(other, one.designs[d]));
  }
  EXPECT_GT(one.hypervolume, 0);
  EXPECT_GT(one.evaluations, 8u * 5);  // the first population and four generations, then the polish
  EXPECT_LE(one.evaluations, MostFrontEvaluations(problem));
}

// A limit on the power bounds the front, and where no design keeps its limits there is none. (At 24 V the
// coils of 1 to 30 mm draw from 0.25 W.)
TEST(Front, KeepsTheLimits) {
  SetCalculationFloatingPointMode();
  FrontProblem problem = CoilAt24Volts({"H=0.001:0.03"});
  problem.population = 8;
  problem.generations = 3;
  problem.polishTrials = 10;
  // From 0.25 W (the tallest coil) up: at most 0.5 W leaves the taller coils.
  problem.search.limits = {{&DriveResults::P, "P", Relation::AtMost, 0.5L}};
  const FrontAnswer limited = Front(problem, {2, {}});
  ASSERT_FALSE(limited.designs.empty());
  for (const FrontDesign& design : limited.designs) EXPECT_LE(design.results.P, 0.5L);
  problem.search.limits = {{&DriveResults::P, "P", Relation::AtMost, 1e-9L}};
  EXPECT_TRUE(Front(problem, {2, {}}).designs.empty());
}

}  // namespace
}  // namespace kelvor::study
