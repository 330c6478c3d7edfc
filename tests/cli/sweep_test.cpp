#include "cli/sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor::cli {
namespace {

long double Read(const char* text) {
  return ParseNumber(text, '.');
}

::testing::AssertionResult SameOutcome(const DesignOutcome& actual, const DesignOutcome& expected) {
  if (actual.kind != expected.kind || actual.message != expected.message) {
    return ::testing::AssertionFailure() << "'" << actual.message << "' is not '" << expected.message << "'";
  }
  for (const FormResult& result : FormResults) {
    if (!test::SameBits(actual.results.*result.field, expected.results.*result.field)) {
      return ::testing::AssertionFailure() << result.name << ": " << test::Show(actual.results.*result.field)
                                           << " is not " << test::Show(expected.results.*result.field);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(SweepPoints, AreFromPlusTheStepTimesIInExtendedPrecision) {
  const long double from = Read("-0.004"), to = Read("0.004");
  const std::vector<long double> points = SweepPoints(from, to, 9);
  ASSERT_EQ(points.size(), 9u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const long double expected = from + (to - from) * static_cast<long double>(i) / 8;
    EXPECT_TRUE(test::SameBits(points[i], expected)) << i;
  }
  EXPECT_TRUE(test::SameBits(points.front(), from));
  EXPECT_TRUE(test::SameBits(points.back(), to));
  EXPECT_TRUE(test::SameBits(points[4], 0));
  // 0.008 * 1 / 8 is not quite 0.001: the step is not rounded to what a user would type.
  EXPECT_FALSE(test::SameBits(points[5], Read("0.001")));

  EXPECT_EQ(SweepPoints(Read("0.3"), Read("7"), 1), std::vector<long double>{Read("0.3")});
  const std::vector<long double> backwards = SweepPoints(1, 0, 3);  // TO may lie below FROM
  EXPECT_EQ(backwards, (std::vector<long double>{1, 0.5L, 0}));
}

TEST(SweepPoints, ARangeWiderThanTheLargestValueOverflows) {
  try {
    (void)SweepPoints(Read("-1E4932"), Read("1E4932"), 3);
    ADD_FAILURE() << "no fault";
  } catch (const FloatingPointError& error) {
    EXPECT_EQ(error.fault(), FloatingPointFault::Overflow);
  }
}

// A sweep of the wire diameter through 0 and of the packing factor up to 1: a fault row and a rule row
// between rows that calculate, each exactly what the design at that point gives alone, whatever the number of
// jobs.
TEST(RunSweep, EachRowIsThatPointsDesignAloneForAnyNumberOfJobs) {
  SetCalculationFloatingPointMode();
  const struct {
    long double DriveParameters::*field;
    const char* from;
    const char* to;
    std::size_t count;
    std::size_t stoppedRow;
    const char* message;
  } sweeps[] = {
      {&DriveParameters::D, "-0.0001", "0.0001", 5, 2, "Floating point division by zero"},
      {&DriveParameters::Lambda, "0.5", "1", 3, 2, "Введите Lambda < 1"},
      {&DriveParameters::dz, "-0.004", "0.004", 9, 9, ""},
  };
  for (const auto& sweep : sweeps) {
    const DriveParameters base = DefaultDesign();
    const std::vector<long double> points = SweepPoints(Read(sweep.from), Read(sweep.to), sweep.count);
    for (unsigned jobs : {1u, 2u, 4u, 64u}) {
      const std::vector<DesignOutcome> outcomes = RunSweep(base, sweep.field, points, jobs);
      ASSERT_EQ(outcomes.size(), points.size());
      for (std::size_t i = 0; i < points.size(); ++i) {
        DriveParameters alone = base;
        alone.*sweep.field = points[i];
        EXPECT_TRUE(SameOutcome(outcomes[i], EvaluateDesign(alone)))
            << sweep.from << " row " << i << " jobs " << jobs;
        EXPECT_EQ(outcomes[i].kind == DesignOutcome::Kind::Calculated, i != sweep.stoppedRow) << i;
        if (i == sweep.stoppedRow) {
          EXPECT_EQ(outcomes[i].message, sweep.message);
        }
      }
    }
  }
}

TEST(DefaultJobs, IsAtLeastOne) {
  EXPECT_GE(DefaultJobs(), 1u);
}

}  // namespace
}  // namespace kelvor::cli
