// One design's references within their limits: the default needs a small part of the work budget, and the
// stop flag ends them at once.

#include "reference/exact_design.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>

#include "calc/drive_calculation.h"
#include "design/default_design.h"
#include "tests/support/extended_compare.h"

namespace kelvor::reference {
namespace {

using test::SameBits;

TEST(ExactOperatingPoint, TheDefaultDesignConvergesWellWithinTheBudget) {
  const DriveParameters p = DefaultDesign();
  const DriveResults rules = CalculateDrive(p);
  const DesignReference usual = ExactOperatingPoint(p, rules.N, rules.R);
  const DesignReference unbounded = ExactOperatingPoint(p, rules.N, rules.R, ReferenceTolerance,
                                                        {std::numeric_limits<std::uint64_t>::max()});
  ASSERT_TRUE(usual.converged && unbounded.converged);
  EXPECT_FALSE(usual.stopped);
  EXPECT_TRUE(SameBits(usual.values.F, unbounded.values.F));
  EXPECT_TRUE(SameBits(usual.values.L, unbounded.values.L));
  // A fifth of the budget is enough for it.
  EXPECT_TRUE(
      ExactOperatingPoint(p, rules.N, rules.R, ReferenceTolerance, {DefaultWorkBudget / 5}).converged);
}

TEST(ExactOperatingPoint, EndsUnconvergedPastItsLimits) {
  const DriveParameters p = DefaultDesign();
  const DriveResults rules = CalculateDrive(p);
  const DesignReference spent = ExactOperatingPoint(p, rules.N, rules.R, ReferenceTolerance, {1000});
  EXPECT_FALSE(spent.converged);
  EXPECT_FALSE(spent.stopped);

  // With the flag already set nothing is evaluated: were anything, the unbounded budget would let the
  // references converge.
  const std::atomic<bool> stop = true;
  const DesignReference stopped = ExactOperatingPoint(p, rules.N, rules.R, ReferenceTolerance,
                                                      {std::numeric_limits<std::uint64_t>::max(), &stop});
  EXPECT_FALSE(stopped.converged);
  EXPECT_TRUE(stopped.stopped);
}

}  // namespace
}  // namespace kelvor::reference
