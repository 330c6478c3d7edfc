#include "calc/inductance_series.h"

#include <gtest/gtest.h>

#include "calc/coil_inductance.h"
#include "calc/fault_check.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor {
namespace {

using test::RelativelyNear;
using test::RoundsTo;

TEST(InductanceSeries, PiApproxConstantsHoldTheirDesignValues) {
  // Each to every digit of its stored value. The four reciprocals have 20 digits, enough to tell the value
  // extended arithmetic makes of PiApprox from the nearest value of the exact quotient (one unit in the last
  // place apart).
  const struct {
    const char* name;
    long double value;
    const char* digits;
  } rows[] = {
      {"PiApprox^2", PiApproxSquared, "9.86960406437476"},
      {"4 PiApprox^2 10^-7", FourPiApproxSquaredE_7, "0.000003947841625749904"},
      {"8 / (3 PiApprox)", EightOverThreePiApprox, "0.84882637763619212320"},
      {"2 / (3 PiApprox)", TwoOverThreePiApprox, "0.21220659440904803080"},
      {"1 / (30 PiApprox)", OneOverThirtyPiApprox, "0.010610329720452401540"},
      {"1 / (336 PiApprox)", OneOver336PiApprox, "0.00094735086789753585187"},
      {"2 PiApprox", TwoPiApprox, "6.283185200000000000201267"},
      {"4 PiApprox", FourPiApprox, "12.5663704"},
      {"PiApprox / 3", PiApproxOverThree, "1.0471975333333333333"},
      {"2 PiApprox 10^-7", TwoPiApproxE_7, "6.2831852e-7"},
  };
  for (const auto& row : rows) EXPECT_TRUE(RoundsTo(row.value, row.digits)) << row.name;
}

TEST(InductanceSeries, PowIsThePowerOfTheMagnitudeAndZeroForAZeroBase) {
  const long double lastPlace = 0x1p-63L;  // one unit in the last place of 8, relative
  const struct {
    long double base, exponent, expected, tolerance;
  } rows[] = {
      // clang-format off
      {2, 3, 8, lastPlace},   // exp(3 ln 2)
      {-2, 3, 8, lastPlace},  // no sign for an odd power of a negative base
      {0, 0, 1, 0},
      {0, 5, 0, 0},
      {0, -1, 0, 0},  // not a division by zero
      // clang-format on
  };
  for (const auto& row : rows) {
    ClearFaults();
    EXPECT_TRUE(RelativelyNear(Pow(row.base, row.exponent), row.expected, row.tolerance))
        << test::Show(row.base) << "^" << test::Show(row.exponent);
  }
  ClearFaults();
  EXPECT_EQ(test::FaultOf([] { (void)Pow(1e3000L, 2); }), FloatingPointFault::Overflow) << "1e3000^2";
}

// The powers the default design's coil inductances take, bit for bit: exp(4 ln b) with ln b and 4 ln b each
// rounded to extended (mpmath at 320 bits: scripts/rounded-math-values pow BASE 4), the same on every
// processor. 4 ln 5 rounded happens to give 625 exactly.
TEST(InductanceSeries, PowIsTheExponentialOfTheExponentTimesTheLogarithmInThatOrder) {
  const struct {
    long double base, power;
  } rows[] = {
      {0xa.aaaaaaaaaaaaaabp-5L, 0xc.a4587e6b74f032bp-10L}, {0xe.8ba2e8ba2e8ba2fp-5L, 0xa.ed9f845855bf454p-8L},
      {0xd.555555555555555p-4L, 0xf.6e9e06522c3f35ap-5L},  {0xc.ccccccccccccccdp-5L, 0xd.1b71758e219652cp-9L},
      {0xb.bbbbbbbbbbbbbbbp-4L, 0x9.412ab6f6fbd6983p-5L},  {0xap-1L, 0x9.c4p+6L},
      {0x8.888888888888888p-7L, 0xa.5b36e19fb566f87p-19L},
  };
  for (const auto& row : rows) {
    ClearFaults();
    EXPECT_TRUE(test::SameBits(Pow(row.base, 4), row.power)) << test::Show(row.base);
  }
}

TEST(InductanceSeries, GiveTheReferenceValuesForOneTurn) {
  using Series = long double (*)(const CoilShape&);
  const struct {
    const char* name;
    Series series;
    long double R1, R2, height;
    const char* henries;
  } rows[] = {
      {"long coil", LongCoilSeries, 1, 3, 3, "2.095828e-6"},
      {"short coil", ShortCoilSeries, 1, 3, 2, "2.534933e-6"},
      {"disc", DiscCoilSeries, 1, 3, 0.5L, "3.566658e-6"},
      {"thick disc", ThickDiscCoilSeries, 1, 5, 0.5L, "4.812447e-6"},
      // At delta = 0.5 the thick-disc fit meets the disc expansion to within 1e-4 of the value.
      {"thick disc at delta = 0.5", ThickDiscCoilSeries, 1, 3, 0.5L, "3.566799e-6"},
      // Far outside its range the long-coil expansion is meaningless, here even negative.
      {"long coil on a disc", LongCoilSeries, 1, 3, 0.5L, "-1.873488e-4"},
  };
  for (const auto& row : rows) {
    CoilShape shape = MakeCoilShape(row.R1, row.R2, row.height, 0.01L, 0.5L);
    shape.CoilTurns = 1;
    EXPECT_TRUE(RoundsTo(row.series(shape), row.henries)) << row.name;
  }
}

}  // namespace
}  // namespace kelvor
