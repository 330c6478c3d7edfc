#include "calc/coil_force.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <thread>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/form_texts.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor {
namespace {

using test::RoundsTo;
using test::SameBits;
using test::Show;

DriveParameters Design(long double D1, long double dz) {
  DriveParameters p = DefaultDesign();
  p.D1 = D1;
  p.dz = dz;
  return p;
}

// Coil 1 on a thread of its own, coil 0 on this one.
void OnTwoThreads(const std::function<void(int)>& work) {
  std::thread other([&] {
    SetCalculationFloatingPointMode();
    work(1);
  });
  work(0);
  other.join();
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

// The second coil is evaluated at its rows mirrored across the magnet's mid-plane, so shifting the magnet
// the other way exchanges the two coils' sums and the force keeps every bit, also with rows on both sides of
// the mid-plane (|dz| > s/2).
TEST(CoilForce, MirrorsTheSecondCoil) {
  for (long double D1 : {0.004L, 0.0L}) {
    for (long double dz : {0.0005L, 0.0012L}) {
      EXPECT_TRUE(SameBits(CoilForce(Design(D1, -dz), 1, 1), CoilForce(Design(D1, dz), 1, 1)))
          << "D1 = " << test::Show(D1) << ", dz = " << test::Show(dz);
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
  // Columns from 0 to about 1e2467 (R1 = -2^8190, R2 = 99 2^8190): the first cell lies on the axis sheet's
  // end and divides by zero before any column from the 10th on has its r r overflow.
  DriveParameters farColumns = point;
  farColumns.R1 = -0x1p8190L;
  farColumns.R2 = 99 * 0x1p8190L;

  // `sums`: what the sums alone end with. A fault there is the force's first, and a store of sums keeps it.
  const struct {
    const char* what;
    const DriveParameters& p;
    long double turns, current;
    const char* message;
    const char* sums;
  } rows[] = {
      {"coil height 0", flatCoils, 1, 1, "Floating point division by zero", "no fault"},
      {"coil radii near 1e2466 (overflow only)", hugeCoils, 1, 1, "Floating point overflow",
       "Floating point overflow"},
      {"coil radii and magnet near 1e2466", hugeCoilsAndMagnet, 1, 1, "Floating point overflow",
       "Floating point overflow"},
      {"a point on a sheet's end", point, 1e4000L, 1e4000L, "Floating point division by zero",
       "Floating point division by zero"},
      {"the first cell on a sheet's end, far columns after it", farColumns, 1, 1,
       "Floating point division by zero", "Floating point division by zero"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(test::FaultMessageOf([&] { (void)CoilForce(row.p, row.turns, row.current); }), row.message)
        << row.what;
    EXPECT_EQ(test::FaultMessageOf([&] { (void)CoilForceSums(row.p); }), row.sums) << row.what;
    EXPECT_EQ(test::FaultMessageOf([&] { (void)CoilForceSums(row.p, OnTwoThreads); }), row.sums) << row.what;
  }
}

// The two coils' sums on two threads, or the second before the first, are CoilForceSums' to the last bit.
TEST(CoilForceSums, AreTheSameBitsWhicheverWayTheCoilsAreSummed) {
  SetCalculationFloatingPointMode();
  const BothCoils secondFirst = [](const std::function<void(int)>& work) {
    work(1);
    work(0);
  };
  for (const long double dz : {0.0L, 0.0013L, -0.004L}) {
    for (const long double D1 : {0.004L, 0.0L}) {
      const DriveParameters p = Design(D1, dz);
      const CoilSums alone = CoilForceSums(p);
      for (const BothCoils& both : {BothCoils(OnTwoThreads), secondFirst}) {
        const CoilSums sums = CoilForceSums(p, both);
        EXPECT_TRUE(SameBits(sums.first, alone.first)) << Show(dz);
        EXPECT_TRUE(SameBits(sums.second, alone.second)) << Show(dz);
      }
    }
  }
}

// The sums read the inputs CoilSumsInputs names and no other: whatever the wire, the packing and the supply
// are (NaN included), a design's sums keep their bits and raise no fault, so that designs which differ only
// there can share them. And the force from them is CoilForce's.
TEST(CoilForceSums, ReadOnlyTheMagnetAndTheCoilsGeometry) {
  SetCalculationFloatingPointMode();
  const DriveParameters p = Design(0.004L, 0.0003L);
  const CoilSums sums = CoilForceSums(p);
  for (const FormInput& input : FormInputs) {
    if (std::ranges::find(CoilSumsInputs, input.field) != CoilSumsInputs.end()) continue;
    DriveParameters other = p;
    other.*input.field = std::numeric_limits<long double>::quiet_NaN();
    const CoilSums otherSums = CoilForceSums(other);
    EXPECT_FALSE(FaultRaised(otherSums.second)) << input.name;
    EXPECT_TRUE(SameBits(otherSums.first, sums.first)) << input.name;
    EXPECT_TRUE(SameBits(otherSums.second, sums.second)) << input.name;
  }
  EXPECT_TRUE(SameBits(ForceFromSums(p, sums, 300, 0.5L), CoilForce(p, 300, 0.5L)));
}

}  // namespace
}  // namespace kelvor
