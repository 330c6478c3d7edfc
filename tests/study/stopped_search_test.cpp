// A search stopped part way answers with the best design it found, whatever its goal, with its figures whole.
// (The best design was evaluated once more with the stop already asked for, so its run came back stopped,
// and the search said that none of its designs was feasible.)

#include <gtest/gtest.h>

#include <atomic>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "motion/motion_figures.h"
#include "study/optimise.h"

namespace kelvor::study {
namespace {

TEST(Optimise, AStoppedSearchKeepsItsBestDesignAndItsFigures) {
  SetCalculationFloatingPointMode();
  motion::MotionInputs inputs;
  inputs.table_points = 9;
  inputs.duration = 0.02L;
  Problem problem;
  problem.base = DefaultDesign();
  problem.varied = {{&DriveParameters::U, "U", 6, 24, "6", "24"}};
  problem.goal = Goal::Minimize;
  problem.objectiveFigure = motion::FigureRowNamed("t90");
  problem.motion = MotionPlan{inputs, motion::ForceSource::Rules, motion::FigureNeed::Run};

  constexpr std::uint64_t StopAfter = 12;
  std::atomic<bool> stop{false};
  const OptimiseAnswer answer = Optimise(problem, {1, StopToken(stop)}, [&](std::uint64_t evaluations) {
    if (evaluations == StopAfter) stop = true;
  });
  ASSERT_TRUE(answer.stopped);
  ASSERT_TRUE(answer.found);
  EXPECT_EQ(answer.evaluations, StopAfter + 1);  // the best once more, whole, and nothing else after the stop
  ASSERT_TRUE(answer.motion);
  ASSERT_EQ(answer.motion->kind, motion::MotionOutcome::Kind::Done);
  ASSERT_TRUE(answer.motion->figures.t90);

  // The figures are the design's: its own run, to the last bit.
  motion::MotionInputs own = inputs;
  const motion::MotionOutcome again =
      motion::RunMotion(answer.parameters, own, motion::ForceSource::Rules, false);
  ASSERT_EQ(again.kind, motion::MotionOutcome::Kind::Done) << again.message;
  EXPECT_EQ(*answer.motion->figures.t90, *again.figures.t90);
  EXPECT_EQ(answer.results.F, EvaluateDesign(answer.parameters).results.F);
}

}  // namespace
}  // namespace kelvor::study
