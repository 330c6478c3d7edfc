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
#include "design/rules_accuracy.h"
#include "design/series_error.h"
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

// The default design with two inputs changed.
DriveParameters Changed(long double DriveParameters::*field, long double value,
                        long double DriveParameters::*other, long double otherValue) {
  DriveParameters p = Changed(field, value);
  p.*other = otherValue;
  return p;
}

// A case's own words as its test name: letters and digits only, the rest joined up.
std::string NameOf(const char* what) {
  std::string name;
  for (const char* c = what; *c != '\0'; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

// The rules' results of `p` and the converged references beside them, with four times the usual work budget:
// the flat coils with a wide build below (H = 1 mm, R2 = 30 or 60 mm) need about 6e6 units, 2 to 3 s.
struct BothResults {
  DriveResults rules;
  DesignReference exact;
};
BothResults Calculate(const DriveParameters& p) {
  const DriveResults rules = CalculateDrive(p);
  return {rules, ExactOperatingPoint(p, rules.N, rules.R, ReferenceTolerance, {4 * DefaultWorkBudget})};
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
    [](const ::testing::TestParamInfo<AccuracyCase>& testCase) { return NameOf(testCase.param.what); });

// Away from the default design: docs/model.md's examples of where the rules are furthest off, each with the
// relative difference (rules - exact) / exact the page prints, to its three digits (from kelvor-calc
// --exact). The first three have a span just past beta = 0.75, where the long-coil series is off by about 1 %
// for a thick winding, and L = 2 L(H) - L(2H + s) + 2 L(H + s) - L(s) multiplies that by five to seven (or by
// 170 where flat coils sit far apart); the last two have grid cells as wide or as high as the clearance.
struct PrintedCase {
  const char* what;
  DriveParameters design;
  const char* inductance;  // L's difference as printed, or "" where the page prints none
  const char* force;       // F's
};

class RulesAwayFromTheDefault : public ::testing::TestWithParam<PrintedCase> {};

TEST_P(RulesAwayFromTheDefault, DifferAsThePagePrints) {
  const PrintedCase& row = GetParam();
  const BothResults both = Calculate(row.design);
  ASSERT_TRUE(both.exact.converged);
  if (*row.inductance != '\0') {
    EXPECT_TRUE(test::RoundsTo(RelativeDifference(both.rules.L, both.exact.values.L), row.inductance));
  }
  if (*row.force != '\0') {
    EXPECT_TRUE(test::RoundsTo(RelativeDifference(both.rules.F, both.exact.values.F), row.force));
  }
}

void PrintTo(const PrintedCase& row, std::ostream* out) {
  *out << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Designs, RulesAwayFromTheDefault,
    ::testing::Values(
        PrintedCase{"H 12 mm R2 28 mm", Changed(&DriveParameters::H, 0.012L, &DriveParameters::R2, 0.028L),
                    "0.0440", ""},
        PrintedCase{"H 24 mm R2 27 mm", Changed(&DriveParameters::H, 0.024L, &DriveParameters::R2, 0.027L),
                    "-0.0372", ""},
        PrintedCase{"s 11.15 mm H 1 mm", Changed(&DriveParameters::s, 0.01115L, &DriveParameters::H, 0.001L),
                    "-0.0271", ""},
        PrintedCase{"H 5.5 mm", Changed(&DriveParameters::H, 0.0055L), "0.00277", ""},
        PrintedCase{"H 1 mm R2 30 mm", Changed(&DriveParameters::H, 0.001L, &DriveParameters::R2, 0.03L), "",
                    "-0.00480"},
        PrintedCase{"H 50 mm", Changed(&DriveParameters::H, 0.05L), "", "0.00456"}),
    [](const ::testing::TestParamInfo<PrintedCase>& testCase) { return NameOf(testCase.param.what); });

// The accuracy warning against the references, on designs either side of the line: whether the rules' L and
// F are really off by more than 1 %, and whether the warning says they may be. A design off by more than 1 %
// must always be flagged; a flagged one need not be off (the estimate errs on the side of warning, and the
// last three rows are such false alarms).
struct WarningCase {
  const char* what;
  DriveParameters design;
  bool inductanceOff, forceOff;          // |rules - exact| / |exact| > 1 %
  bool inductanceFlagged, forceFlagged;  // RulesMayBeOff
};

class AccuracyWarningSides : public ::testing::TestWithParam<WarningCase> {};

TEST_P(AccuracyWarningSides, FlagsEveryDesignOffByMoreThanOnePercent) {
  const WarningCase& row = GetParam();
  const BothResults both = Calculate(row.design);
  ASSERT_TRUE(both.exact.converged);
  const long double inductance = RelativeDifference(both.rules.L, both.exact.values.L);
  const long double force = RelativeDifference(both.rules.F, both.exact.values.F);
  EXPECT_EQ(std::fabs(inductance) > AccuracyWarningLevel, row.inductanceOff)
      << "L differs by " << Show(inductance);
  EXPECT_EQ(std::fabs(force) > AccuracyWarningLevel, row.forceOff) << "F differs by " << Show(force);
  const AccuracyWarning warning = RulesMayBeOff(row.design, both.rules);
  const RulesErrorEstimate estimate = EstimateRulesError(row.design, both.rules);
  EXPECT_EQ(warning.inductance, row.inductanceFlagged) << "L estimated " << Show(estimate.inductance);
  EXPECT_EQ(warning.force, row.forceFlagged) << "F estimated " << Show(estimate.force);
}

void PrintTo(const WarningCase& row, std::ostream* out) {
  *out << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Designs, AccuracyWarningSides,
    ::testing::Values(
        // Off, and flagged.
        WarningCase{"H 12 mm R2 28 mm", Changed(&DriveParameters::H, 0.012L, &DriveParameters::R2, 0.028L),
                    true, false, true, false},
        WarningCase{"H 24 mm R2 27 mm", Changed(&DriveParameters::H, 0.024L, &DriveParameters::R2, 0.027L),
                    true, false, true, false},
        WarningCase{"s 11.15 mm H 1 mm", Changed(&DriveParameters::s, 0.01115L, &DriveParameters::H, 0.001L),
                    true, false, true, false},
        WarningCase{"H 20 mm R2 20 mm dz 10 mm",
                    [] {
                      DriveParameters p = Changed(&DriveParameters::H, 0.02L, &DriveParameters::R2, 0.02L);
                      p.dz = 0.01L;
                      return p;
                    }(),
                    true, false, true, false},
        WarningCase{"H 1 mm R2 60 mm", Changed(&DriveParameters::H, 0.001L, &DriveParameters::R2, 0.06L),
                    false, true, false, true},
        WarningCase{"0.02 mm clearance shifted 4 mm",
                    Changed(&DriveParameters::D2, 0.00996L, &DriveParameters::dz, 0.004L), false, true, false,
                    true},
        WarningCase{"H 12 mm R2 28 mm at 1 kHz",
                    [] {
                      DriveParameters p = Changed(&DriveParameters::H, 0.012L, &DriveParameters::R2, 0.028L);
                      p.f = 1000;
                      return p;
                    }(),
                    true, true, true, true},
        // Within 1 %, and not flagged.
        WarningCase{"default", DefaultDesign(), false, false, false, false},
        WarningCase{"H 5.5 mm", Changed(&DriveParameters::H, 0.0055L), false, false, false, false},
        WarningCase{"H 1 mm R2 30 mm", Changed(&DriveParameters::H, 0.001L, &DriveParameters::R2, 0.03L),
                    false, false, false, false},
        WarningCase{"0.02 mm clearance", Changed(&DriveParameters::D2, 0.00996L), false, false, false, false},
        // Within 1 %, but flagged: near the force's change of sign, in a tall coil's coarse axial cells, and
        // deep inside a tall coil.
        WarningCase{"0.1 mm clearance shifted 4 mm",
                    Changed(&DriveParameters::D2, 0.0098L, &DriveParameters::dz, 0.004L), false, false, false,
                    true},
        WarningCase{"H 50 mm", Changed(&DriveParameters::H, 0.05L), false, false, false, true},
        WarningCase{"H 50 mm dz 20 mm", Changed(&DriveParameters::H, 0.05L, &DriveParameters::dz, 0.02L),
                    false, false, false, true}),
    [](const ::testing::TestParamInfo<WarningCase>& testCase) { return NameOf(testCase.param.what); });

// The table of the series' errors against the references: at some of its nodes, to its four digits, and
// between them, at the spans that make the page's worst examples, to a tenth of the error (the warning takes
// each span's error a tenth larger than the table's).
TEST(SeriesErrorTable, AgreesWithTheReferences) {
  struct Node {
    CoilRegime regime;
    int i, j;
  };
  // Nodes inside their series' ranges, where the error is well above the references' 1e-8.
  for (const Node node : {Node{CoilRegime::LongCoil, 19, 14}, Node{CoilRegime::LongCoil, 16, 10},
                          Node{CoilRegime::ShortCoil, 19, 19}, Node{CoilRegime::ShortCoil, 8, 13},
                          Node{CoilRegime::Disc, 19, 18}, Node{CoilRegime::Disc, 5, 9},
                          Node{CoilRegime::ThickDisc, 10, 18}, Node{CoilRegime::ThickDisc, 3, 4}}) {
    const WindingRatios ratios = SeriesErrorNodeShape(node.regime, node.i / 20.0L, node.j / 20.0L);
    const CoilShape shape = MakeCoilShape(1 - ratios.delta, 1 + ratios.delta, 2 * ratios.beta, 1e-3L, 0.5L);
    const InductanceReference exact = ExactCoilInductance(shape.R1, shape.R2, shape.height, shape.CoilTurns);
    ASSERT_TRUE(exact.converged);
    const long double error = (CoilSeries(node.regime, shape) - exact.value) / exact.value;
    SCOPED_TRACE(::testing::Message() << "node " << node.i << ", " << node.j << " of " << int(node.regime));
    ASSERT_EQ(ChooseRegime(shape), node.regime);
    EXPECT_LE(std::fabs(SeriesError(shape) - error), 1e-3L * std::fabs(error) + 2e-8L)
        << "table " << Show(SeriesError(shape)) << ", references " << Show(error);
  }
  for (const DriveParameters& p : {Changed(&DriveParameters::H, 0.012L, &DriveParameters::R2, 0.028L),
                                   Changed(&DriveParameters::H, 0.024L, &DriveParameters::R2, 0.027L),
                                   Changed(&DriveParameters::s, 0.01115L, &DriveParameters::H, 0.001L)}) {
    const long double density = CalculateDrive(p).N / p.H;
    for (const long double height : {p.H, 2 * p.H + p.s, p.H + p.s, p.s}) {
      const CoilShape shape = MakeCoilShape(p.R1, p.R2, height, p.D, p.Lambda);
      const long double exact = ExactCoilInductance(p.R1, p.R2, height, density * height).value;
      const long double error = (CoilInductance(p.R1, p.R2, height, p.D, p.Lambda) - exact) / exact;
      EXPECT_LE(std::fabs(SeriesError(shape) - error), 0.1L * std::fabs(error) + 2e-6L)
          << "span " << Show(height) << ": table " << Show(SeriesError(shape)) << ", references "
          << Show(error);
    }
  }
}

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
