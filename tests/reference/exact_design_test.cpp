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

// The geometry's references read the magnet's and the coils' inputs alone: whatever the wire, the packing and
// the supply (NaN included), they keep their bits, so that designs which differ only there can share them;
// and with any budget, one that runs out included, the same geometry and limit give the same bits.
TEST(ExactGeometryReferences, ReadOnlyTheMagnetAndTheCoilsGeometry) {
  const DriveParameters p = DefaultDesign();
  for (const WorkLimit limit : {WorkLimit{}, WorkLimit{100000}}) {
    const GeometryReferences geometry = ExactGeometryReferences(p, ReferenceTolerance, limit);
    EXPECT_EQ(geometry.force.converged, limit.evaluations == DefaultWorkBudget);
    for (long double DriveParameters::*input :
         {&DriveParameters::D, &DriveParameters::Lambda, &DriveParameters::f, &DriveParameters::U}) {
      DriveParameters other = p;
      other.*input = std::numeric_limits<long double>::quiet_NaN();
      const GeometryReferences shared = ExactGeometryReferences(other, ReferenceTolerance, limit);
      EXPECT_TRUE(SameBits(shared.self.value, geometry.self.value));
      EXPECT_TRUE(SameBits(shared.mutual.value, geometry.mutual.value));
      EXPECT_TRUE(SameBits(shared.force.value, geometry.force.value));
      EXPECT_TRUE(SameBits(shared.force.error, geometry.force.error));
      EXPECT_EQ(shared.force.converged, geometry.force.converged);
    }
  }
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
