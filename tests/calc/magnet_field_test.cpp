#include "calc/magnet_field.h"

#include <gtest/gtest.h>

#include "design/default_design.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor {
namespace {

using test::Digits;
using test::RoundsTo;
using test::SameBits;

DriveParameters SolidMagnet() {
  DriveParameters p = DefaultDesign();
  p.D1 = 0;
  return p;
}

// A point beside a magnet and what the field there comes to: its value to the digits given, or the message
// of the fault that ends it.
struct PointCase {
  const char* what;
  const DriveParameters& magnet;
  long double r, z;
  const char* expected;
};

TEST(MagnetRadialField, HoldsItsConstantsToEveryDigit) {
  volatile long double pi = PiApprox;  // derived at run time, as extended arithmetic gives them
  EXPECT_EQ(Digits(FieldAngleStep, 25), "0.1047197533333333333357843");
  EXPECT_EQ(FieldAngleStep, 2 * pi / 60);
  EXPECT_EQ(Digits(OneSixtieth, 25), "0.01666666666666666666745723");
  EXPECT_EQ(OneSixtieth, 1 / 60.0L);
  EXPECT_EQ(Digits(FieldScale, 25), "0.03978873645169650577783568");
  EXPECT_EQ(FieldScale, 1 / (8 * pi));
}

// The magnet of the default design (D1 = 0.004, D2 = 0.009, h = 0.003) with Br = 0.9, and its solid twin.
TEST(MagnetRadialField, GivesTheWorkedValues) {
  const DriveParameters ring = DefaultDesign();
  const DriveParameters solid = SolidMagnet();
  const PointCase rows[] = {
      {"ring", ring, 0.005L, 0.001L, "0.147151"},
      {"ring below the mid-plane", ring, 0.005L, -0.001L, "-0.147151"},
      {"solid", solid, 0.005L, 0.001L, "0.159167"},
      {"ring, on the outer sheet's end circle", ring, 0.0045L, 0.0015L, "0.398489"},
      // On the axis every sample of a sheet has one distance pair, and the 60 cosines, falling short of a
      // full turn, do not quite cancel.
      {"solid, on the axis", solid, 0, 0.001L, "-9.19e-10"},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(RoundsTo(MagnetRadialField(row.magnet, row.r, row.z, 0.9L), row.expected)) << row.what;
  }
}

// Points beside, on the end circle of, inside the bore of, on the axis of and far from the magnet.
const long double radii[] = {0, 0.001L, 0.0045L, 0.005L, 0.0075L, 0.01L, 0.2L};
const long double heights[] = {0, 0.0005L, 0.0015L, 0.004L, -0.0025L, -3};

TEST(MagnetRadialField, IsOddInZToTheLastBit) {
  for (const DriveParameters& p : {DefaultDesign(), SolidMagnet()}) {
    for (long double r : radii) {
      for (long double z : heights) {
        const long double above = MagnetRadialField(p, r, z, p.Br);
        EXPECT_EQ(MagnetRadialField(p, r, -z, p.Br), -above)
            << "D1 = " << test::Show(p.D1) << ", r = " << test::Show(r) << ", z = " << test::Show(z);
        if (z == 0) {
          EXPECT_EQ(above, 0);
        }
      }
    }
  }
}

TEST(MagnetRadialField, IsProportionalToBr) {
  const DriveParameters p = DefaultDesign();
  const long double field = MagnetRadialField(p, 0.006L, 0.002L, 0.9L);
  EXPECT_EQ(MagnetRadialField(p, 0.006L, 0.002L, 1.8L), 2 * field);  // doubling is exact all the way
  EXPECT_TRUE(test::RelativelyNear(MagnetRadialField(p, 0.006L, 0.002L, 0.3L), field / 3, 1e-18L));
  EXPECT_EQ(MagnetRadialField(p, 0.006L, 0.002L, 0), 0);
}

TEST(MagnetRadialField, EndsWithTheFirstFloatingPointFault) {
  const DriveParameters ring = DefaultDesign();
  DriveParameters axisSheet = SolidMagnet();  // a sheet shrunk onto the axis
  axisSheet.D2 = 0;
  DriveParameters hugeBore = axisSheet;  // and a bore whose D D overflows
  hugeBore.D1 = 1e2470L;
  const PointCase rows[] = {
      {"r r overflows in the first sample", ring, 1e2470L, 0.001L, "Floating point overflow"},
      {"a point on the axis-sheet's top end is at distance 0", axisSheet, 0, axisSheet.h / 2,
       "Floating point division by zero"},
      {"the bore sheet's terms come after the outer sheet's samples", hugeBore, 0, hugeBore.h / 2,
       "Floating point division by zero"},
      {"far but finite", ring, 1e2460L, 1e2460L, "no fault"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(test::FaultMessageOf([&] { (void)MagnetRadialField(row.magnet, row.r, row.z, row.magnet.Br); }),
              row.expected)
        << row.what;
  }
}

}  // namespace
}  // namespace kelvor
