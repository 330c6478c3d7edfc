#include "motion/force_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/math/quadrature/gauss.hpp>
#include <cmath>
#include <functional>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "tests/support/extended_compare.h"

namespace kelvor::motion {
namespace {

DriveParameters WithShift(DriveParameters p, long double dz) {
  p.dz = dz;
  p.f = 0;
  p.U = 1;
  return p;
}

TEST(TablePositions, RunFromStopToStopAtEqualStepsThroughZero) {
  const std::vector<long double> z = TablePositions(0.002L, 5);
  ASSERT_EQ(z.size(), 5u);
  EXPECT_TRUE(test::SameBits(z.front(), -0.002L));
  EXPECT_TRUE(test::SameBits(z.back(), 0.002L));
  EXPECT_TRUE(test::SameBits(z[2], 0));
  EXPECT_TRUE(test::SameBits(z[1], -0.001L));
  EXPECT_TRUE(test::SameBits(z[3], 0.001L));
  const std::vector<long double> fine = TablePositions(0.004L, 33);
  for (std::size_t j = 0; j < fine.size(); ++j) {
    EXPECT_EQ(fine[j], -fine[32 - j]);
    if (j > 0) {
      EXPECT_TRUE(test::RelativelyNear(fine[j] - fine[j - 1], 0.00025L, 1e-15L));
    }
  }
}

// The default design's force per ampere over +-4 mm, as kelvor-calc prints it for --sweep dz=-0.004:0.004:9
// (f = 0): symmetric, largest in the centre, through zero just inside 4 mm.
TEST(ForceConstants, AreTheRulesForcePerAmpereWithTheMagnetAtEachPosition) {
  SetCalculationFloatingPointMode();
  const DriveParameters design = DefaultDesign();
  const std::vector<long double> z = TablePositions(0.004L, 9);
  const ForceConstants table = ForceConstantsAt(design, z, ForceSource::Rules);
  ASSERT_EQ(table.kind, ForceConstants::Kind::Complete) << table.message;
  const char* printed[] = {"-0.0494", "1.635", "3.403", "4.876",  "5.465",
                           "4.876",   "3.403", "1.635", "-0.0494"};
  for (std::size_t j = 0; j < z.size(); ++j) {
    EXPECT_TRUE(test::RoundsTo(table.k[j], printed[j])) << "z = " << test::Show(z[j]);
    EXPECT_TRUE(test::SameBits(table.k[j], EvaluateDesign(WithShift(design, z[j])).results.K1));
  }
  // Neither the design's own position, frequency nor voltage enters the table.
  DriveParameters elsewhere = design;
  elsewhere.dz = 0.003L;
  elsewhere.f = 50;
  elsewhere.U = 12;
  EXPECT_TRUE(test::SameBits(ForceConstantAt(elsewhere, z[2], ForceSource::Rules).k, table.k[2]));

  // With the force's sums from a source (a study's store of them), the table asks it once a position and
  // keeps every bit.
  std::vector<long double> asked;
  const ForceConstants sourced =
      ForceConstantsAt(design, z, ForceSource::Rules, nullptr, [&](const DriveParameters& p) {
        asked.push_back(p.dz);
        return CoilForceSums(p);
      });
  ASSERT_EQ(sourced.kind, ForceConstants::Kind::Complete) << sourced.message;
  EXPECT_EQ(asked, z);
  for (std::size_t j = 0; j < z.size(); ++j) EXPECT_TRUE(test::SameBits(sourced.k[j], table.k[j]));
}

TEST(ForceConstants, NameTheFirstPositionThatFailsAndStopWhenAsked) {
  SetCalculationFloatingPointMode();
  DriveParameters design = DefaultDesign();
  design.Lambda = 1;  // breaks a rule at every position
  const std::vector<long double> z = TablePositions(0.002L, 5);
  const ForceConstants broken = ForceConstantsAt(design, z, ForceSource::Rules);
  EXPECT_EQ(broken.kind, ForceConstants::Kind::Failed);
  EXPECT_EQ(broken.message, "k at z = -0.002 m: Введите Lambda < 1");

  const std::atomic<bool> stop{true};
  EXPECT_EQ(ForceConstantsAt(DefaultDesign(), z, ForceSource::Rules, &stop).kind,
            ForceConstants::Kind::Stopped);
  EXPECT_TRUE(ForceConstantAt(DefaultDesign(), 0, ForceSource::Exact, &stop).stopped);
}

// Whatever order the positions are done in, the outcome names the first position in order that failed: here
// every position faults and the last is done first.
TEST(ForceConstants, AFailureIsTheFirstPositionsInOrderWhateverOrderTheyAreDoneIn) {
  SetCalculationFloatingPointMode();
  DriveParameters faulting = DefaultDesign();
  faulting.D = 0;
  std::vector<std::size_t> done;
  const ForEachPosition backwards = [&](std::size_t count, const std::function<void(std::size_t)>& body) {
    for (std::size_t j = count; j-- > 0;) {
      done.push_back(j);
      body(j);
    }
  };
  const ForceTableOutcome table =
      MakeForceTable(faulting, 0.002L, 5, ForceSource::Rules, nullptr, {}, backwards);
  EXPECT_EQ(table.kind, ForceConstants::Kind::Failed);
  EXPECT_EQ(table.message, "k at z = -0.002 m: Floating point division by zero");
  EXPECT_EQ(done, (std::vector<std::size_t>{4, 3, 2, 1, 0}));
}

// The spline between the table's 33 points over +-4 mm against the rules computed at the midpoints, where it
// is furthest from its data: within 1e-5 of k(0).
TEST(ForceTable, InterpolatesTheRulesBetweenItsPoints) {
  SetCalculationFloatingPointMode();
  const DriveParameters design = DefaultDesign();
  const ForceTableOutcome made = MakeForceTable(design, 0.004L, 33, ForceSource::Rules);
  ASSERT_TRUE(made.table) << made.message;
  const ForceTable& k = *made.table;
  const std::vector<long double> z = k.positions();
  for (std::size_t j = 0; j < z.size(); ++j)
    EXPECT_TRUE(test::RelativelyNear(k(z[j]), k.values()[j], 1e-15L));
  const long double centre = k.values()[16];
  for (const std::size_t j : {0u, 5u, 11u, 15u, 16u, 24u, 31u}) {
    const long double between = (z[j] + z[j + 1]) / 2;
    const long double rules = EvaluateDesign(WithShift(design, between)).results.K1;
    EXPECT_TRUE(test::AbsolutelyNear(k(between), rules, 1e-5L * centre)) << "z = " << test::Show(between);
  }
}

// Functions the cubic B-spline reproduces exactly (polynomials up to the third degree) give known minima and
// means: 1 - z^2 / S^2 over +-S has its minimum 0 at the stops and mean 2/3; z^3 - S^2 z has its minimum
// -2 S^3 / (3 sqrt 3) inside, at S / sqrt 3, between table points, and mean 0.
TEST(ForceTable, FindsTheMinimumAndTheMeanOverTheStroke) {
  const long double S = 0.002L;
  std::vector<long double> bowl, wave;
  for (const long double z : TablePositions(S, 9)) {
    bowl.push_back(1 - z * z / (S * S));
    wave.push_back(z * z * z - S * S * z);
  }
  const ForceTable bowlTable(S, bowl);
  EXPECT_TRUE(test::AbsolutelyNear(bowlTable.Minimum(), 0, 1e-15L));
  EXPECT_TRUE(test::RelativelyNear(bowlTable.Mean(), 2.0L / 3, 1e-15L));
  const ForceTable waveTable(S, wave);
  EXPECT_TRUE(test::RelativelyNear(waveTable.Minimum(), -2 * S * S * S / (3 * std::sqrt(3.0L)), 1e-12L));
  EXPECT_TRUE(test::AbsolutelyNear(waveTable.Mean(), 0, 1e-15L * S * S * S));
}

// On the default design over +-2 mm the mean against a 20-point Gauss–Legendre quadrature of the rules (not
// of the table; 10 points are still 2e-7 off), and the minimum at the stops, the rules' k at dz = 2 mm.
TEST(ForceTable, MeanAndMinimumOfTheDefaultDesignAgreeWithTheRules) {
  SetCalculationFloatingPointMode();
  const DriveParameters design = DefaultDesign();
  const ForceTableOutcome made = MakeForceTable(design, 0.002L, 33, ForceSource::Rules);
  ASSERT_TRUE(made.table) << made.message;
  const auto rules = [&](long double z) { return EvaluateDesign(WithShift(design, z)).results.K1; };
  const long double mean =
      boost::math::quadrature::gauss<long double, 20>::integrate(rules, -0.002L, 0.002L) / 0.004L;
  EXPECT_TRUE(test::RelativelyNear(made.table->Mean(), mean, 1e-7L));
  EXPECT_TRUE(test::SameBits(made.table->Minimum(), rules(0.002L)));
}

// From the converged references, the table lies within the rules' force error docs/model.md states for the
// default design (0.002 % at dz = 0 and +-2 mm).
TEST(ForceTable, FromTheConvergedReferencesAgreesWithTheRulesToTheirStatedAccuracy) {
  SetCalculationFloatingPointMode();
  const DriveParameters design = DefaultDesign();
  const std::vector<long double> z = TablePositions(0.002L, 5);
  const ForceConstants exact = ForceConstantsAt(design, z, ForceSource::Exact);
  const ForceConstants rules = ForceConstantsAt(design, z, ForceSource::Rules);
  ASSERT_EQ(exact.kind, ForceConstants::Kind::Complete) << exact.message;
  for (std::size_t j = 0; j < z.size(); ++j) {
    EXPECT_TRUE(test::RelativelyNear(rules.k[j], exact.k[j], 2e-5L)) << "z = " << test::Show(z[j]);
    EXPECT_NE(rules.k[j], exact.k[j]);
  }
}

}  // namespace
}  // namespace kelvor::motion
