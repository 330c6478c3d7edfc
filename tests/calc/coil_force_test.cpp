#include "calc/coil_force.h"

#include <gtest/gtest.h>

#include "calc/magnet_field.h"
#include "design/default_design.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor {
namespace {

using test::RoundsTo;
using test::SameBits;

DriveParameters Design(long double D1, long double dz) {
  DriveParameters p = DefaultDesign();
  p.D1 = D1;
  p.dz = dz;
  return p;
}

// The two coils' sums of (B_r r) dr dz, straight from the grid's formulas, the field taken cell by cell.
struct Sums {
  long double first = 0, second = 0;
};

Sums GridSums(const DriveParameters& p) {
  const long double cellWidth = (p.R2 - p.R1) * ForceGridFraction;
  const long double cellHeight = p.H * ForceGridFraction;
  Sums sums;
  for (int j = 0; j < ForceGridCells; ++j) {
    const long double z1 = (p.s * 0.5L - p.dz) + (p.H * (j + 0.5L)) * ForceGridFraction;
    const long double z2 = (p.s * 0.5L + p.dz) + (p.H * (j + 0.5L)) * ForceGridFraction;
    for (int i = 0; i < ForceGridCells; ++i) {
      const long double r = ((i + 0.5L) * (p.R2 - p.R1)) * ForceGridFraction + p.R1;
      sums.first = ((MagnetRadialField(p, r, z1, p.Br) * r) * cellWidth) * cellHeight + sums.first;
      sums.second = ((MagnetRadialField(p, r, z2, p.Br) * r) * cellWidth) * cellHeight + sums.second;
    }
  }
  return sums;
}

long double ForceFromSums(const DriveParameters& p, long double turns, long double current,
                          const Sums& sums) {
  return (((TwoPiApprox * turns) * current) / ((p.R2 - p.R1) * p.H)) * (sums.first + sums.second);
}

TEST(CoilForce, HoldsItsConstantsToEveryDigit) {
  volatile long double pi = PiApprox;
  EXPECT_EQ(test::Digits(ForceGridFraction, 25), "0.01999999999999999999959342");
  EXPECT_EQ(ForceGridFraction, 1 / 50.0L);
  EXPECT_EQ(test::Digits(TwoPiApprox, 25), "6.283185200000000000201267");
  EXPECT_EQ(TwoPiApprox, 2 * pi);
}

// The default design: magnet D1 = 0.004, D2 = 0.009, h = 0.003, Br = 0.9; coils R1 = 0.005, R2 = 0.01,
// H = 0.005, s = 0.001.
TEST(CoilForce, GivesTheWorkedValues) {
  const struct {
    const char* what;
    DriveParameters p;
    const char* expected;
  } rows[] = {
      {"default ring, centred", Design(0.004L, 0), "0.00286132"},
      {"shifted towards the first coil", Design(0.004L, 0.0005L), "0.00278200"},
      {"shifted towards the second coil", Design(0.004L, -0.0005L), "0.00278200"},
      {"solid magnet", Design(0, 0), "0.00334055"},
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(RoundsTo(CoilForce(row.p, 1, 1), row.expected)) << row.what;
  }
}

// The table of cosines, the hoisted terms and the per-row and per-column work change no bit of the force.
TEST(CoilForce, AgreesBitForBitWithTheStepByStepEvaluation) {
  const DriveParameters designs[] = {
      Design(0.004L, 0),        // ring, centred
      Design(0.004L, 0.0005L),  // ring, shifted
      Design(0, 0),             // solid, centred
      Design(0, -0.0012L),      // solid, beyond s/2: the second coil's rows straddle the magnet's mid-plane
  };
  for (const DriveParameters& p : designs) {
    EXPECT_TRUE(SameBits(CoilForce(p, 1909.86L, 0.0026128L), CoilForceStepByStep(p, 1909.86L, 0.0026128L)))
        << "D1 = " << test::Show(p.D1) << ", dz = " << test::Show(p.dz);
  }
}

// The second coil is evaluated at its rows mirrored across the magnet's mid-plane: centred, the two coils'
// sums are the same to the last bit; shifting the other way exchanges them, so the force keeps every bit.
TEST(CoilForce, MirrorsTheSecondCoil) {
  for (long double D1 : {0.004L, 0.0L}) {
    const DriveParameters centred = Design(D1, 0);
    const Sums sums = GridSums(centred);
    EXPECT_TRUE(SameBits(sums.first, sums.second)) << "D1 = " << test::Show(D1);
    EXPECT_TRUE(SameBits(CoilForce(centred, 1, 1), ForceFromSums(centred, 1, 1, sums)));
    for (long double dz : {0.0005L, 0.0012L}) {
      const DriveParameters up = Design(D1, dz);
      const DriveParameters down = Design(D1, -dz);
      const Sums upSums = GridSums(up);
      const Sums downSums = GridSums(down);
      EXPECT_TRUE(SameBits(upSums.first, downSums.second))
          << "D1 = " << test::Show(D1) << ", dz = " << test::Show(dz);
      EXPECT_TRUE(SameBits(upSums.second, downSums.first));
      EXPECT_TRUE(SameBits(CoilForce(up, 1, 1), ForceFromSums(up, 1, 1, upSums)));
      EXPECT_TRUE(SameBits(CoilForce(down, 1, 1), CoilForce(up, 1, 1)));
    }
  }
}

TEST(CoilForce, IsProportionalToTurnsCurrentAndBr) {
  const DriveParameters p = Design(0.004L, 0.0003L);
  const long double force = CoilForce(p, 100, 0.5L);
  // Doubling is exact all the way through.
  EXPECT_EQ(CoilForce(p, 200, 0.5L), 2 * force);
  EXPECT_EQ(CoilForce(p, 100, 1), 2 * force);
  DriveParameters strongerMagnet = p;
  strongerMagnet.Br = 2 * p.Br;
  EXPECT_EQ(CoilForce(strongerMagnet, 100, 0.5L), 2 * force);
  EXPECT_TRUE(test::RelativelyNear(CoilForce(p, 300, 0.5L), 3 * force, 1e-18L));

  EXPECT_EQ(CoilForce(p, 0, 0.5L), 0);
  EXPECT_EQ(CoilForce(p, 100, 0), 0);
  DriveParameters noMagnet = p;
  noMagnet.Br = 0;
  EXPECT_EQ(CoilForce(noMagnet, 100, 0.5L), 0);
}

TEST(CoilForce, ReadsNeitherTheWireNorTheSupply) {
  const DriveParameters p = Design(0.004L, 0.0003L);
  DriveParameters other = p;
  other.D = 0.0003L;
  other.Lambda = 0.3L;
  other.f = 50;
  other.U = 24;
  EXPECT_TRUE(SameBits(CoilForce(other, 1, 1), CoilForce(p, 1, 1)));
}

// Which input gives which message. Most of these inputs raise a second fault later in the calculation (said
// beside them), which the first must win over; the last would be named an overflow by precedence alone.
TEST(CoilForce, EndsWithTheFirstFloatingPointFault) {
  DriveParameters flatCoils = Design(0.004L, 0);
  flatCoils.H = 0;  // every cell sum is 0; then the factor divides by zero, and inf * 0 is invalid
  DriveParameters hugeCoils = Design(0.004L, 0);
  hugeCoils.R1 = 2e2466L;  // r r of the very first field sample overflows (no later fault: B = 0, F = 0)
  hugeCoils.R2 = 4e2466L;
  DriveParameters hugeCoilsAndMagnet = hugeCoils;
  hugeCoilsAndMagnet.D1 = 0;
  hugeCoilsAndMagnet.D2 = 1e2466L;  // r D overflows too, and q = inf - inf is an invalid operation
  // The magnet a sheet on the axis, the coils a point on it at the sheet's top end: the first field sample
  // divides by zero. The factor's (2 PiApprox turns) current then overflows.
  DriveParameters point = Design(0, 0);
  point.D2 = 0;
  point.R1 = point.R2 = 0;
  point.H = 0;
  point.s = point.h;

  const struct {
    const char* what;
    const DriveParameters& p;
    long double turns, current;
    const char* message;
  } rows[] = {
      {"coil height 0", flatCoils, 1, 1, "Floating point division by zero"},
      {"coil radii near 1e2466 (overflow only)", hugeCoils, 1, 1, "Floating point overflow"},
      {"coil radii and magnet near 1e2466", hugeCoilsAndMagnet, 1, 1, "Floating point overflow"},
      {"a point on a sheet's end", point, 1e4000L, 1e4000L, "Floating point division by zero"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(test::FaultMessageOf([&] { (void)CoilForce(row.p, row.turns, row.current); }), row.message)
        << row.what;
  }
}

}  // namespace
}  // namespace kelvor
