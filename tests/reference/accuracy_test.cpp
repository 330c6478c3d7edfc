// The rules' results against the converged references: the bounds docs/model.md states, and the references'
// own convergence.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

#include "calc/coil_inductance.h"
#include "calc/drive_calculation.h"
#include "design/default_design.h"
#include "reference/exact_design.h"
#include "reference/exact_inductance.h"
#include "tests/support/extended_compare.h"

namespace kelvor::reference {
namespace {

using test::RelativelyNear;
using test::Show;

DriveParameters Changed(long double DriveParameters::*field, long double value) {
  DriveParameters p = DefaultDesign();
  p.*field = value;
  return p;
}

// One design, and how far the rules' F, L and I may lie from the converged values (relative; the bounds of
// docs/model.md's table).
struct AccuracyCase {
  const char* what;
  DriveParameters design;
  long double forceBound, inductanceBound, currentBound;
};

class RulesAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(RulesAccuracy, StayWithinTheStatedBounds) {
  const AccuracyCase& row = GetParam();
  SCOPED_TRACE(row.what);
  const DriveResults rules = CalculateDrive(row.design);
  const DesignReference exact = ExactOperatingPoint(row.design, rules.N, rules.R);
  ASSERT_TRUE(exact.converged);
  const long double force = RelativeDifference(rules.F, exact.values.F);
  const long double inductance = RelativeDifference(rules.L, exact.values.L);
  const long double current = RelativeDifference(rules.I, exact.values.I);
  EXPECT_LE(std::fabs(force), row.forceBound) << "F differs by " << Show(force);
  EXPECT_LE(std::fabs(inductance), row.inductanceBound) << "L differs by " << Show(inductance);
  EXPECT_LE(std::fabs(current), row.currentBound) << "I differs by " << Show(current);
  // The figures of merit follow F, I and P as the rules' do.
  EXPECT_TRUE(RelativelyNear(exact.values.K1 * exact.values.I, exact.values.F, 1e-15L));
  EXPECT_TRUE(RelativelyNear(exact.values.P, exact.values.I * exact.values.I * rules.R, 1e-15L));
}

// Shown in the test's name and in failures.
void PrintTo(const AccuracyCase& row, std::ostream* out) {
  *out << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Designs, RulesAccuracy,
    ::testing::Values(AccuracyCase{"default", DefaultDesign(), 2e-5L, 2.5e-3L, 0},
                      AccuracyCase{"solid magnet", Changed(&DriveParameters::D1, 0), 2e-5L, 2.5e-3L, 0},
                      AccuracyCase{"0.1 mm clearance", Changed(&DriveParameters::D2, 0.0098L), 1.5e-3L,
                                   2.5e-3L, 0},
                      AccuracyCase{"shifted 4 mm", Changed(&DriveParameters::dz, 0.004L), 1e-3L, 2.5e-3L, 0},
                      AccuracyCase{"1 kHz", Changed(&DriveParameters::f, 1000), 1.5e-3L, 2.5e-3L, 1.5e-3L}),
    [](const ::testing::TestParamInfo<AccuracyCase>& testCase) {
      // The case's own words as its name: letters and digits only, the rest joined up.
      std::string name;
      for (const char* c = testCase.param.what; *c != '\0'; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
      }
      return name;
    });

// The rules' inductance is a small difference of large terms, so its error exceeds any one series formula's:
// each self-inductance lies within 0.05 % of the exact one, the differential inductance only within 0.25 %.
TEST(RulesAccuracy, EachSelfInductanceIsCloserThanTheirDifference) {
  const DriveParameters p = DefaultDesign();
  const long double density = CalculateDrive(p).N / p.H;
  for (const long double height : {p.H, 2 * p.H + p.s, p.H + p.s, p.s}) {
    const long double exact = ExactCoilInductance(p.R1, p.R2, height, density * height).value;
    EXPECT_TRUE(RelativelyNear(CoilInductance(p.R1, p.R2, height, p.D, p.Lambda), exact, 5e-4L))
        << "height " << Show(height);
  }
}

// The references at their tolerance and at one a hundred times tighter agree to far better than the 1e-6 they
// claim, for the default design and for the close fit, where the field peaks by the winding.
TEST(ReferenceConvergence, ATighterToleranceChangesNothingThatShows) {
  for (const DriveParameters& p : {DefaultDesign(), Changed(&DriveParameters::D2, 0.0098L)}) {
    const DriveResults rules = CalculateDrive(p);
    const DesignReference usual = ExactOperatingPoint(p, rules.N, rules.R);
    const DesignReference tight = ExactOperatingPoint(p, rules.N, rules.R, ReferenceTolerance / 100);
    EXPECT_TRUE(usual.converged && tight.converged);
    EXPECT_TRUE(RelativelyNear(usual.values.F, tight.values.F, 1e-7L));
    EXPECT_TRUE(RelativelyNear(usual.values.L, tight.values.L, 1e-7L));
  }
}

// An independent axisymmetric finite-element solution of the same model gives, for the default design, F =
// 1.427784e-2 N (at the rules' current) and L = 0.05506008 H, each mesh-converged to about 1 ppm.
TEST(ReferenceConvergence, AgreesWithAnIndependentFiniteElementSolution) {
  const DriveParameters p = DefaultDesign();
  const DriveResults rules = CalculateDrive(p);
  const DesignReference exact = ExactOperatingPoint(p, rules.N, rules.R);
  EXPECT_TRUE(RelativelyNear(exact.values.F, 1.427784e-2L, 1e-5L));
  EXPECT_TRUE(RelativelyNear(exact.values.L, 0.05506008L, 1e-5L));
}

// Designs on which the references once ran for minutes without converging. Each now ends within its work
// budget: converged where the magnet is far from the windings (the multipoles decide, for the magnet 1 m or
// 1 km away and for the nanometre magnets inside the coils) and for a ring of wall 0.5 pm (its two sheets
// cancel to 1e-10, which the field's bracket, formed without the difference of K and E, keeps to every digit:
// the force is the 10 um ring's scaled by the walls' ratio), without a converged reference where the
// quadratures cannot meet the tolerance (a coil 1 nm high, whose angular integrals peak sharply).
TEST(ReferenceWork, EveryDesignEndsWithinItsBudget) {
  using Change = std::pair<long double DriveParameters::*, long double>;
  auto design = [](std::initializer_list<Change> changes) {
    DriveParameters p = DefaultDesign();
    for (const auto& [field, value] : changes) p.*field = value;
    return p;
  };
  struct Case {
    const char* what;
    DriveParameters design;
    bool converges;
  };
  const Case rows[] = {
      {"dz=1e3", design({{&DriveParameters::dz, 1e3L}}), true},
      {"dz=1", design({{&DriveParameters::dz, 1}}), true},
      {"D1=1e-9 D2=2e-9 h=1e-9",
       design({{&DriveParameters::D1, 1e-9L}, {&DriveParameters::D2, 2e-9L}, {&DriveParameters::h, 1e-9L}}),
       true},
      {"D1=0 D2=1e-9 h=1e-9 R1=1 R2=2 H=1 s=1",
       design({{&DriveParameters::D1, 0},
               {&DriveParameters::D2, 1e-9L},
               {&DriveParameters::h, 1e-9L},
               {&DriveParameters::R1, 1},
               {&DriveParameters::R2, 2},
               {&DriveParameters::H, 1},
               {&DriveParameters::s, 1}}),
       true},
      {"H=1e-9 D=1e-10", design({{&DriveParameters::H, 1e-9L}, {&DriveParameters::D, 1e-10L}}), false},
      {"D1=0.008999999999 D2=0.009",
       design({{&DriveParameters::D1, 0.008999999999L}, {&DriveParameters::D2, 0.009L}}), true},
  };
  for (const Case& row : rows) {
    const DriveResults rules = CalculateDrive(row.design);
    const DesignReference exact = ExactOperatingPoint(row.design, rules.N, rules.R);
    EXPECT_EQ(exact.converged, row.converges) << row.what;
    EXPECT_FALSE(exact.stopped) << row.what;
  }
}

}  // namespace
}  // namespace kelvor::reference
