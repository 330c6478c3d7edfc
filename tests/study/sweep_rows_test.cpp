// A sweep's rows as values, as a front end without text (a notebook) takes them.

#include "study/sweep_rows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "study/exact_results.h"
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

// Grids with the geometry's inputs swept slowest, fastest and between the others, with lists, equal steps and
// equal ratios, rules broken and faults in the winding figures and in the force's sums: the rows of the whole
// grid and of a shard, on 1, 2 and 8 threads sharing each geometry's sums, are those of every point computed
// afresh, bit for bit.
TEST(RunSweep, SharedSumsGiveEveryPointsRowAsComputedAfresh) {
  SetCalculationFloatingPointMode();
  const SweepAxis R2{
      &DriveParameters::R2, "R2", Spacing::List, 0, 0, 3, {Read("0.008"), Read("0.01"), Read("0.004")}};
  const SweepAxis D{&DriveParameters::D, "D", Spacing::Log, Read("2e-5"), Read("1e-3"), 3, {}};
  const SweepAxis U{&DriveParameters::U, "U", Spacing::List, 0, 0, 2, {1, 24}};
  const SweepAxis dz{&DriveParameters::dz, "dz", Spacing::List, 0, 0, 3, {0, Read("1e2470"), Read("-0.001")}};
  const SweepAxis wire{&DriveParameters::D, "D", Spacing::List, 0, 0, 2, {0, Read("1e-4")}};
  const SweepAxis R2Steps{&DriveParameters::R2, "R2", Spacing::Linear, Read("0.008"), Read("0.012"), 3, {}};
  const SweepAxis f{&DriveParameters::f, "f", Spacing::List, 0, 0, 2, {0, 50}};
  const std::vector<SweepAxis> grids[] = {{R2, D, U}, {U, D, dz}, {wire, R2Steps, f}};
  for (const std::vector<SweepAxis>& axes : grids) {
    SweepPlan plan;
    plan.base = DefaultDesign();
    plan.axes = axes;
    plan.points = {0, GridSize(axes)};
    plan.reuse = false;
    const std::vector<SweepRow> afresh = Rows(plan, 2);
    plan.reuse = true;
    for (const PointRange range : {plan.points, ShardRange(plan.points.end, 2, 3)}) {
      plan.points = range;
      for (unsigned jobs : {1u, 2u, 8u}) {
        const std::vector<SweepRow> rows = Rows(plan, jobs);
        ASSERT_EQ(rows.size(), range.end - range.begin);
        for (const SweepRow& row : rows) {
          const SweepRow& expected = afresh[row.index];
          EXPECT_EQ(row.point, expected.point);
          ASSERT_EQ(row.outcome.kind, expected.outcome.kind) << row.index;
          EXPECT_EQ(row.outcome.message, expected.outcome.message) << row.index;
          for (const FormResult& result : FormResults) {
            EXPECT_TRUE(
                test::SameBits(row.outcome.results.*result.field, expected.outcome.results.*result.field))
                << axes.front().name << " first, row " << row.index << ", " << result.name << ", jobs "
                << jobs;
          }
        }
      }
    }
    // Each kind of row is there: calculated, a broken rule, and a fault (the grid over dz: the sums'
    // overflow, on each of its geometry's rows).
    std::size_t overflows = 0;
    for (const SweepRow& row : afresh) overflows += row.outcome.message == "Floating point overflow";
    EXPECT_EQ(overflows, axes[2].name == "dz" ? 6u : 0u);
  }
}

// The grid's geometry swept fastest and slowest, on three threads: a run's own caches, sized for the grid,
// compute each geometry's sums once (threads that would wait for one prepare the next), and with references
// each geometry's references once, which are those of each point computed afresh.
TEST(RunSweep, EachGeometryIsComputedOnceInAnyAxisOrder) {
  SetCalculationFloatingPointMode();
  const SweepAxis U{&DriveParameters::U, "U", Spacing::List, 0, 0, 3, {1, 2, 24}};
  const SweepAxis R2{&DriveParameters::R2, "R2", Spacing::Linear, Read("0.008"), Read("0.012"), 5, {}};
  SweepPlan plan;
  plan.base = DefaultDesign();
  for (const std::vector<SweepAxis>& axes : {std::vector<SweepAxis>{U, R2}, std::vector<SweepAxis>{R2, U}}) {
    plan.axes = axes;
    plan.points = {0, GridSize(plan.axes)};
    SharedWork shared(plan);
    plan.shared = &shared;
    EXPECT_EQ(Rows(plan, 3).size(), 15u);
    EXPECT_EQ(shared.sums.counts().computed, 5u) << axes.front().name << " first";
  }

  plan.axes = {{&DriveParameters::U, "U", Spacing::List, 0, 0, 2, {1, 24}},
               {&DriveParameters::D, "D", Spacing::List, 0, 0, 2, {Read("1e-4"), Read("2e-4")}}};
  plan.points = {0, GridSize(plan.axes)};
  plan.exact = true;
  SharedWork shared(plan);
  plan.shared = &shared;
  const std::vector<SweepRow> rows = Rows(plan, 2);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(shared.references.counts().computed, 1u);
  for (const SweepRow& row : rows) {
    const DriveParameters p = AtPoint(plan.base, plan.axes, row.point);
    const reference::DesignReference afresh =
        reference::ExactOperatingPoint(p, row.outcome.results.N, row.outcome.results.R);
    ASSERT_TRUE(row.reference.has_value());
    EXPECT_EQ(row.reference->converged, afresh.converged);
    EXPECT_TRUE(test::SameBits(row.reference->selfInductance, afresh.selfInductance));
    EXPECT_TRUE(test::SameBits(row.reference->mutualInductance, afresh.mutualInductance));
    for (const ExactResult& result : ExactResults) {
      EXPECT_TRUE(test::SameBits(row.reference->values.*result.exact, afresh.values.*result.exact))
          << row.index << ": " << result.name;
    }
  }
}

// A reference the stop flag ends is never kept, and while the flag reads true no kept one is taken: the
// reference stops as it would alone.
TEST(ReferenceCache, NeitherKeepsNorTakesAStoppedReference) {
  SetCalculationFloatingPointMode();
  std::atomic<bool> stop{true};
  ReferenceCache cache(1);
  const reference::WorkLimit limit{reference::DefaultWorkBudget, &stop};
  const DriveParameters p = DefaultDesign();
  EXPECT_TRUE(cache.Of(p, reference::ReferenceTolerance, limit).stopped);
  EXPECT_EQ(cache.counts().kept, 0u);
  stop = false;
  const reference::GeometryReferences kept = cache.Of(p, reference::ReferenceTolerance, limit);
  EXPECT_FALSE(kept.stopped);
  EXPECT_TRUE(kept.force.converged);
  EXPECT_EQ(cache.counts().kept, 1u);
  stop = true;
  EXPECT_TRUE(cache.Of(p, reference::ReferenceTolerance, limit).stopped);
  stop = false;
  EXPECT_TRUE(
      test::SameBits(cache.Of(p, reference::ReferenceTolerance, limit).force.value, kept.force.value));
  EXPECT_EQ(cache.counts().computed, 1u);
}

}  // namespace
}  // namespace kelvor::study
