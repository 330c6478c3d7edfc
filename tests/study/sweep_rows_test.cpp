// A sweep's rows as values, as a front end without text (a notebook) takes them.

#include "study/sweep_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

long double Read(const char* text) {
  return ParseNumber(text, '.');
}

std::vector<SweepRow> Rows(const SweepPlan& plan, unsigned jobs) {
  std::vector<SweepRow> rows;
  RunSweep(plan, {jobs, {}}, [&](std::span<SweepRow> taken, std::uint64_t) {
    for (SweepRow& row : taken) rows.push_back(std::move(row));
  });
  return rows;
}

// A shard of a grid of Lambda (one value breaks a rule) and dz: each row is its grid point, in order, with
// the outcome EvaluateDesign gives its design, bit for bit, for any number of jobs and through an evaluator
// put in EvaluateDesign's place.
TEST(RunSweep, RowsAreTheirPointsAndTheOutcomesOfTheirDesignsInGridOrder) {
  SetCalculationFloatingPointMode();
  SweepPlan plan;
  plan.base = DefaultDesign();
  plan.axes = {{&DriveParameters::Lambda, "Lambda", Spacing::List, 0, 0, 2, {Read("0.5"), 1}},
               {&DriveParameters::dz, "dz", Spacing::Linear, Read("-0.002"), Read("0.002"), 5, {}}};
  plan.points = ShardRange(GridSize(plan.axes), 2, 3);  // points 3 to 5 of 10
  std::atomic<int> evaluated{0};
  for (const bool ownEvaluator : {false, true}) {
    if (ownEvaluator) {
      plan.evaluate = [&](const DriveParameters& p) {
        ++evaluated;
        return EvaluateDesign(p);
      };
    }
    for (unsigned jobs : {1u, 2u}) {
      const std::vector<SweepRow> rows = Rows(plan, jobs);
      ASSERT_EQ(rows.size(), 3u);
      for (std::size_t r = 0; r < rows.size(); ++r) {
        const SweepRow& row = rows[r];
        EXPECT_EQ(row.index, 3 + r);
        EXPECT_EQ(row.point, GridPoint(plan.axes, row.index));
        const DesignOutcome expected = EvaluateDesign(AtPoint(plan.base, plan.axes, row.point));
        ASSERT_EQ(row.outcome.kind, expected.kind) << row.index;
        EXPECT_EQ(row.outcome.message, expected.message);
        for (const FormResult& result : FormResults) {
          EXPECT_TRUE(test::SameBits(row.outcome.results.*result.field, expected.results.*result.field));
        }
        EXPECT_FALSE(row.reference.has_value());
      }
      EXPECT_EQ(rows[0].outcome.kind, DesignOutcome::Kind::Calculated);
      EXPECT_EQ(rows[2].outcome.message, "Введите Lambda < 1");
    }
  }
  EXPECT_EQ(evaluated, 6);
}

// With references: a calculated point carries its design's reference, a point the rules stopped none.
TEST(RunSweep, ExactRowsCarryTheReferenceOfEachCalculatedPoint) {
  SetCalculationFloatingPointMode();
  SweepPlan plan;
  plan.base = DefaultDesign();
  plan.axes = {{&DriveParameters::Lambda, "Lambda", Spacing::List, 0, 0, 2, {Read("0.6"), 1}}};
  plan.points = {0, 2};
  plan.exact = true;
  const std::vector<SweepRow> rows = Rows(plan, 2);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_TRUE(rows[0].reference.has_value());
  const reference::DesignReference expected =
      reference::ExactOperatingPoint(plan.base, rows[0].outcome.results.N, rows[0].outcome.results.R);
  EXPECT_TRUE(rows[0].reference->converged);
  EXPECT_TRUE(test::SameBits(rows[0].reference->values.F, expected.values.F));
  EXPECT_TRUE(test::SameBits(rows[0].reference->values.L, expected.values.L));
  EXPECT_FALSE(rows[1].reference.has_value());
}

// A stop requested while a row's reference is computed ends the reference, and the row, half done, is never
// handed on. Here the stop comes as the rules finish the first point, before its reference starts.
TEST(RunSweep, ARowWhoseReferenceWasStoppedIsNotHandedOn) {
  SetCalculationFloatingPointMode();
  std::atomic<bool> stop{false};
  SweepPlan plan;
  plan.base = DefaultDesign();
  plan.axes = {{&DriveParameters::dz, "dz", Spacing::List, 0, 0, 2, {0, Read("0.001")}}};
  plan.points = {0, 2};
  plan.exact = true;
  plan.evaluate = [&](const DriveParameters& p) {
    const DesignOutcome outcome = EvaluateDesign(p);
    stop = true;
    return outcome;
  };
  std::uint64_t taken = 0;
  EXPECT_EQ(RunSweep(plan, {1, StopToken(stop)},
                     [&](std::span<SweepRow> rows, std::uint64_t) { taken += rows.size(); }),
            0u);
  EXPECT_EQ(taken, 0u);
}

}  // namespace
}  // namespace kelvor::study
