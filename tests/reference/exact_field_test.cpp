#include "reference/exact_field.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/magnet_field.h"
#include "design/default_design.h"
#include "tests/support/extended_compare.h"

namespace kelvor::reference {
namespace {

using test::RelativelyNear;
using test::RoundsTo;
using test::SameBits;
using test::Show;

DriveParameters Magnet(long double D1, long double D2) {
  DriveParameters p = DefaultDesign();
  p.D1 = D1;
  p.D2 = D2;
  return p;
}

// The Biot–Savart sum of the two sheets straight from its angular integral, by the midpoint rule on a full
// turn of the exact pi with many samples: independent of the elliptic integrals. The integrand is periodic
// and analytic, so the rule converges geometrically away from the sheets' end circles.
long double AngularSum(const DriveParameters& p, long double r, long double z, long double Br) {
  constexpr int Samples = 20000;
  auto sheet = [&](long double D) {
    long double sum = 0;
    for (int i = 0; i < Samples; ++i) {
      const long double c = std::cos((i + 0.5L) * 2 * Pi / Samples);
      const long double q = r * r + D * D / 4 - c * r * D;
      const long double top = p.h / 2 - z, bottom = p.h / 2 + z;
      sum += c * (1 / std::sqrt(q + top * top) - 1 / std::sqrt(q + bottom * bottom));
    }
    return D * sum * (2 * Pi / Samples);
  };
  return (sheet(p.D2) - (p.D1 > 0 ? sheet(p.D1) : 0)) * Br / (8 * Pi);
}

TEST(ExactRadialField, AgreesWithTheBiotSavartSumEverywhereOffTheSheets) {
  const DriveParameters ring = Magnet(0.004L, 0.009L);
  const DriveParameters solid = Magnet(0, 0.009L);
  const DriveParameters closeFit = Magnet(0.004L, 0.0098L);
  struct Case {
    const char* what;
    const DriveParameters& magnet;
    long double r, z;
  };
  const Case rows[] = {
      {"ring, beside it", ring, 0.005L, 0.001L},
      {"ring, below the mid-plane", ring, 0.0075L, -0.0025L},
      {"ring, inside the bore", ring, 0.001L, 0.002L},
      {"ring, far away", ring, 0.2L, 0.05L},
      {"solid, beside it", solid, 0.005L, 0.001L},
      {"close fit, 0.15 mm from the edge", closeFit, 0.00505L, 0.0015L},
  };
  for (const Case& row : rows) {
    EXPECT_TRUE(RelativelyNear(ExactRadialField(row.magnet, row.r, row.z, 0.9L),
                               AngularSum(row.magnet, row.r, row.z, 0.9L), 1e-14L))
        << row.what;
  }
}

// Values of an independent axisymmetric finite-element solution of the same magnet (mesh-converged to about
// 1 ppm), and what the 60-point angular rule makes of the same points.
TEST(ExactRadialField, AgreesWithAnIndependentFiniteElementSolution) {
  const DriveParameters ring = DefaultDesign();
  const DriveParameters closeFit = Magnet(0.004L, 0.0098L);
  EXPECT_TRUE(RoundsTo(ExactRadialField(ring, 0.005L, 0.001L, 0.9L), "0.147166"));
  EXPECT_TRUE(RoundsTo(MagnetRadialField(ring, 0.005L, 0.001L, 0.9L), "0.147151"));
  EXPECT_TRUE(RoundsTo(ExactRadialField(closeFit, 0.00505L, 0.0015L, 0.9L), "0.386128"));
  EXPECT_TRUE(RoundsTo(MagnetRadialField(closeFit, 0.00505L, 0.0015L, 0.9L), "0.349657"));
}

// Outside the magnet's sphere the multipoles converge to the closed form: every truncation within its bound,
// and the orders up to 21 to within the closed form's rounding where the sphere's radius is under a sixth of
// the distance. That rounding grows with the distance, as its end loops cancel: 1e-13 of the field here.
TEST(MagnetMultipoles, ConvergeToTheClosedFormWithinTheirBound) {
  DriveParameters flat = Magnet(0.004L, 0.009L);
  flat.h = 0.0001L;
  for (const DriveParameters& magnet :
       {Magnet(0.004L, 0.009L), Magnet(0, 0.009L), Magnet(0.0089L, 0.009L), flat}) {
    for (const int order : {1, 3, 7, 21}) {
      const MagnetMultipoles multipoles(magnet, 0.9L, order);
      for (const long double rho : {0.015L, 0.03L, 0.06L}) {
        for (const long double angle : {0.2L, 0.8L, 1.4L}) {  // from the axis
          const long double r = rho * std::sin(angle), z = rho * std::cos(angle);
          const long double exact = ExactRadialField(magnet, r, z, 0.9L);
          const long double series = multipoles.RadialField(r, z);
          EXPECT_LE(std::fabs(series - exact), multipoles.TruncationBound(rho) + 1e-12L * std::fabs(exact))
              << "D1 " << Show(magnet.D1) << ", h " << Show(magnet.h) << ", order " << order << " at "
              << Show(r) << ", " << Show(z);
          if (order == 21 && multipoles.Radius() < rho / 6) {
            EXPECT_TRUE(RelativelyNear(series, exact, 1e-12L)) << Show(r) << ", " << Show(z);
          }
        }
      }
    }
  }
}

TEST(ExactRadialField, IsOddInZAndProportionalToBr) {
  const DriveParameters ring = DefaultDesign();
  for (const long double z : {0.0005L, 0.0015L, 0.004L}) {
    EXPECT_TRUE(SameBits(ExactRadialField(ring, 0.006L, -z, 0.9L), -ExactRadialField(ring, 0.006L, z, 0.9L)));
    EXPECT_TRUE(RelativelyNear(ExactRadialField(ring, 0.006L, z, 1.8L),
                               2 * ExactRadialField(ring, 0.006L, z, 0.9L), 1e-18L));
  }
  EXPECT_EQ(ExactRadialField(ring, 0.006L, 0, 0.9L), 0);
}

}  // namespace
}  // namespace kelvor::reference
