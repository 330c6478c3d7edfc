#include "reference/exact_inductance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "reference/exact_field.h"
#include "tests/support/extended_compare.h"

namespace kelvor::reference {
namespace {

using test::RelativelyNear;
using test::Show;

// The inductance of a current sheet of radius a and length len with `turns` turns: mu0 pi a^2 turns^2 / len
// times Nagaoka's coefficient (4 / (3 pi k')) ((k'^2 / k^2)(K - E) + E - k), k = 2a / sqrt(4a^2 + len^2).
long double SheetInductance(long double a, long double len, long double turns) {
  const long double kk = 4 * a * a / (4 * a * a + len * len);
  const long double k = std::sqrt(kk), complement = std::sqrt(1 - kk);
  const long double K = std::comp_ellint_1(k), E = std::comp_ellint_2(k);
  const long double nagaoka = 4 / (3 * Pi * complement) * (complement * complement / kk * (K - E) + E - k);
  return Mu0 * Pi * a * a * turns * turns / len * nagaoka;
}

// A winding of radial build t a about the mean radius a tends to the current sheet as t -> 0, and the
// difference falls in proportion to t (to first order the flux inside the winding's own build is lost).
TEST(ExactCoilInductance, TendsToTheCurrentSheetOfNagaokaAsTheBuildVanishes) {
  const long double a = 0.01L, turns = 100;
  for (const long double len : {0.005L, 0.02L, 0.1L}) {
    const long double sheet = SheetInductance(a, len, turns);
    long double previous = 0;
    for (const long double t : {1e-4L, 1e-5L}) {
      const InductanceReference thick = ExactCoilInductance(a * (1 - t / 2), a * (1 + t / 2), len, turns);
      const long double difference = thick.value / sheet - 1;
      EXPECT_TRUE(thick.converged);
      EXPECT_LT(std::fabs(difference), t) << "length " << len << ", build " << t;
      if (previous != 0) {
        EXPECT_TRUE(RelativelyNear(difference, previous / 10, 0.01L)) << "length " << len;
      }
      previous = difference;
    }
  }
}

// Two windings of tiny cross-section are two loops: Maxwell's mutual inductance of coaxial loops of radius a
// at the distance d, mu0 a ((2/k - k) K - (2/k) E) with k^2 = 4a^2 / (4a^2 + d^2), to within (size / d)^2.
TEST(ExactMutualInductance, TendsToThatOfTwoLoops) {
  const long double a = 0.01L, size = 1e-6L, turns = 10;
  for (const long double gap : {0.002L, 0.01L, 0.05L}) {
    const long double d = gap + size;
    const long double k = std::sqrt(4 * a * a / (4 * a * a + d * d));
    const long double loops =
        Mu0 * a * ((2 / k - k) * std::comp_ellint_1(k) - 2 / k * std::comp_ellint_2(k)) * turns * turns;
    const InductanceReference mutual = ExactMutualInductance(a - size / 2, a + size / 2, size, gap, turns);
    EXPECT_TRUE(mutual.converged);
    EXPECT_TRUE(RelativelyNear(mutual.value, loops, 1e-8L)) << "gap " << gap;
  }
}

// Self and mutual inductances are parts of one quadratic form: two windings of height H a gap s apart, with
// the winding density of either, have 2 M = L(2H + s) - 2 L(H + s) + L(s). The two sides come from different
// integrands (the self-inductance's with its logarithmic part in closed form, the mutual's without one); the
// narrow gap makes the angular integrals peak, so that adaptive quadrature takes them over.
TEST(ExactMutualInductance, MatchesTheSelfInductancesOfTheSpansItFills) {
  const long double R1 = 0.005L, R2 = 0.01L, H = 0.005L, density = 1e7L;  // turns per m^2
  auto self = [&](long double height) {
    const InductanceReference L = ExactCoilInductance(R1, R2, height, density * (R2 - R1) * height);
    EXPECT_TRUE(L.converged) << "height " << Show(height);
    return L.value;
  };
  for (const long double s : {0.003L, 0.0001L}) {
    const InductanceReference mutual = ExactMutualInductance(R1, R2, H, s, density * (R2 - R1) * H);
    EXPECT_TRUE(mutual.converged) << "gap " << Show(s);
    EXPECT_TRUE(RelativelyNear(2 * mutual.value, self(2 * H + s) - 2 * self(H + s) + self(s), 1e-7L))
        << "gap " << Show(s);
  }
}

}  // namespace
}  // namespace kelvor::reference
