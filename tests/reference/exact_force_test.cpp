// The force on the magnet from its multipoles where it is far from the windings, against the closed form
// where both are good and against a point dipole where the magnet is all but one.

#include "reference/exact_force.h"

#include <gtest/gtest.h>

#include "design/default_design.h"
#include "reference/exact_field.h"
#include "tests/support/extended_compare.h"

namespace kelvor::reference {
namespace {

using test::RelativelyNear;
using test::SameBits;
using test::Show;

DriveParameters Design(long double D1, long double D2, long double h, long double dz) {
  DriveParameters p = DefaultDesign();
  p.D1 = D1;
  p.D2 = D2;
  p.h = h;
  p.dz = dz;
  return p;
}

// Where the closed form keeps its digits (the magnet's sphere from a fortieth to a sixth of the distance to
// the windings), both converge to the same force; past a twentieth the multipoles are the ones taken.
TEST(ExactCoilForce, MultipolesAgreeWithTheClosedFormWhereBothAreGood) {
  struct Case {
    const char* what;
    DriveParameters design;
    bool multipolesTaken;
  };
  const Case rows[] = {
      {"default magnet 3 cm off", Design(0.004L, 0.009L, 0.003L, 0.03L), false},
      {"default magnet 20 cm off", Design(0.004L, 0.009L, 0.003L, 0.2L), true},
      {"0.2 mm ring in the middle", Design(0.0001L, 0.0002L, 0.0001L, 0), true},
      {"0.3 mm disc 2 mm off", Design(0, 0.0003L, 0.0001L, 0.002L), true},
  };
  for (const Case& row : rows) {
    const ForceReference closed =
        ExactCoilForce(row.design, 1, 1, ReferenceTolerance, nullptr, FieldForm::ClosedForm);
    const ForceReference series =
        ExactCoilForce(row.design, 1, 1, ReferenceTolerance, nullptr, FieldForm::Multipoles);
    const ForceReference chosen = ExactCoilForce(row.design, 1, 1);
    ASSERT_TRUE(closed.converged && series.converged && chosen.converged) << row.what;
    EXPECT_TRUE(RelativelyNear(series.F, closed.F, 1e-11L))
        << row.what << ": " << Show(series.F) << " against " << Show(closed.F);
    EXPECT_TRUE(SameBits(chosen.F, row.multipolesTaken ? series.F : closed.F)) << row.what;
  }
}

// Far away the magnet is a point dipole of moment Br V / mu0, whose B_r = (Br V / (4 pi)) 3 r z / rho^5 the
// quadrature takes over the windings here; the next order adds (R_m / rho)^2 of it, below 1e-10 for these.
TEST(ExactCoilForce, TendsToThatOfAPointDipole) {
  for (const DriveParameters& p : {Design(0.004L, 0.009L, 0.003L, 1000), Design(1e-9L, 2e-9L, 1e-9L, 0)}) {
    const long double moment = p.Br * Pi * (p.D2 * p.D2 - p.D1 * p.D1) / 4 * p.h / (4 * Pi);
    auto column = [&](long double r, long double nearFace) {
      return Integrate(
                 [&](long double z) {
                   const long double rho2 = r * r + z * z;
                   return moment * 3 * r * z / (rho2 * rho2 * std::sqrt(rho2));
                 },
                 nearFace, nearFace + p.H, {1e-14L})
          .value;
    };
    const long double sum =
        Integrate([&](long double r) { return r * (column(r, p.s / 2 - p.dz) + column(r, p.s / 2 + p.dz)); },
                  p.R1, p.R2, {1e-14L})
            .value;
    const long double dipole = 2 * Pi / ((p.R2 - p.R1) * p.H) * sum;
    const ForceReference force = ExactCoilForce(p, 1, 1);
    EXPECT_TRUE(force.converged);
    EXPECT_TRUE(RelativelyNear(force.F, dipole, 1e-10L)) << Show(force.F) << " against " << Show(dipole);
  }
}

// Nearer, the multipoles' truncation bound exceeds the tolerance: their force then does not count as
// converged, though it lies within that bound of the closed form's.
TEST(ExactCoilForce, MultipolesConvergeOnlyWithinTheirTruncationBound) {
  const DriveParameters p = Design(0.004L, 0.009L, 0.003L, 0.015L);
  const ForceReference closed = ExactCoilForce(p, 1, 1, ReferenceTolerance, nullptr, FieldForm::ClosedForm);
  const ForceReference series = ExactCoilForce(p, 1, 1, ReferenceTolerance, nullptr, FieldForm::Multipoles);
  EXPECT_TRUE(closed.converged);
  EXPECT_FALSE(series.converged);
  EXPECT_GT(series.error, 1e-6L * std::fabs(series.F));
  EXPECT_LE(std::fabs(series.F - closed.F), series.error + closed.error);
}

}  // namespace
}  // namespace kelvor::reference
