#include "calc/operating_point.h"

#include <gtest/gtest.h>

#include <functional>

#include "calc/coil_force.h"
#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor {
namespace {

using test::RelativelyNear;
using test::RoundsTo;

DriveParameters DefaultWith(long double f, long double U = 1) {
  DriveParameters p = DefaultDesign();
  p.f = f;
  p.U = U;
  return p;
}

TEST(OperatingPoint, DirectVoltageDrivesUOverRWhateverTheInductance) {
  const DriveResults r = CalculateDrive(DefaultWith(0));
  EXPECT_TRUE(RoundsTo(r.L, "0.05518"));
  EXPECT_EQ(r.I, 1 / r.R);  // Z = sqrt(R R) is R exactly
  EXPECT_TRUE(RelativelyNear(r.P, 1 / r.R, 1e-18L));
  EXPECT_TRUE(RoundsTo(r.I, "0.0026128"));
  EXPECT_TRUE(RoundsTo(r.P, "0.0026128"));
  EXPECT_TRUE(RelativelyNear(r.K2, r.K1 / 1, 1e-18L));  // K2 = K1 / U at f = 0
}

TEST(OperatingPoint, AlternatingVoltageSeesTheReactance) {
  const struct {
    long double f;
    const char *X, *Z, *I, *P;
  } rows[] = {
      {50, "17.33", "383.1", "0.002610", "0.002607"},
      {1000, "346.7", "516.4", "0.001936", "0.001435"},
  };
  const DriveResults direct = CalculateDrive(DefaultWith(0));
  for (const auto& row : rows) {
    SCOPED_TRACE(test::Show(row.f) + " Hz");
    const DriveResults r = CalculateDrive(DefaultWith(row.f));
    EXPECT_TRUE(RoundsTo(TwoPiApprox * row.f * r.L, row.X));
    EXPECT_TRUE(RoundsTo(1 / r.I, row.Z));
    EXPECT_TRUE(RoundsTo(r.I, row.I));
    EXPECT_TRUE(RoundsTo(r.P, row.P));
    EXPECT_TRUE(RelativelyNear(r.F / direct.F, r.I / direct.I, 1e-17L));  // the force follows the current
    EXPECT_TRUE(RelativelyNear(r.K1, direct.K1, 1e-17L));
  }
}

TEST(OperatingPoint, InductanceDependsOnTheWindingAlone) {
  const long double L = CalculateDrive(DefaultDesign()).L;
  const std::function<void(DriveParameters&)> changes[] = {
      [](DriveParameters& p) { p.f = 1000; },    [](DriveParameters& p) { p.U = 24; },
      [](DriveParameters& p) { p.Br = 1.2L; },   [](DriveParameters& p) { p.D1 = 0; },
      [](DriveParameters& p) { p.D2 = 0.008L; }, [](DriveParameters& p) { p.h = 0.004L; },
      [](DriveParameters& p) { p.dz = 0.002L; },
  };
  for (const auto& change : changes) {
    DriveParameters p = DefaultDesign();
    change(p);
    EXPECT_EQ(CalculateDrive(p).L, L);
  }
}

TEST(OperatingPoint, DoublingTheVoltageScalesCurrentForceAndPower) {
  for (long double f : {0.0L, 50.0L}) {
    const DriveResults one = CalculateDrive(DefaultWith(f, 1));
    const DriveResults two = CalculateDrive(DefaultWith(f, 2));
    // Every step scales by a power of two, so the relations hold to the last bit.
    EXPECT_EQ(two.I, 2 * one.I);
    EXPECT_EQ(two.F, 2 * one.F);
    EXPECT_EQ(two.P, 4 * one.P);
    EXPECT_EQ(two.K1, one.K1);
    EXPECT_EQ(two.K2, one.K2 / 2);
  }
}

TEST(OperatingPoint, ForcePerAmpereIsTheForceOfOneAmpere) {
  const DriveParameters p = DefaultWith(50, 3);
  const DriveResults r = CalculateDrive(p);
  EXPECT_TRUE(RelativelyNear(r.K1, CoilForce(p, r.N, 1), 1e-17L));
  EXPECT_TRUE(RoundsTo(r.K1, "5.465"));
}

TEST(OperatingPoint, AMagnetWithoutRemanenceGivesNoForceAndNoFault) {
  DriveParameters p = DefaultDesign();
  p.Br = 0;
  const DriveResults r = CalculateDrive(p);
  EXPECT_EQ(r.F, 0);
  EXPECT_EQ(r.K1, 0);
  EXPECT_EQ(r.K2, 0);
  EXPECT_GT(r.I, 0);
}

// What the order of computation reaches first decides the message.
TEST(CalculateDrive, EndsWithTheFirstFault) {
  const struct {
    const char* what;
    const char* H;
    const char* D;
    FloatingPointFault fault;
  } rows[] = {
      {"no wire: N divides by zero", "0.005", "0", FloatingPointFault::DivisionByZero},
      {"a negative coil with a more negative wire: ln(4 / beta) of a negative beta", "-0.005", "-0.006",
       FloatingPointFault::InvalidOperation},
      {"a wire so thin that N overflows before R divides by zero", "0.005", "1E-2470",
       FloatingPointFault::Overflow},
  };
  for (const auto& row : rows) {
    DriveParameters p = DefaultDesign();
    p.H = ParseNumber(row.H, '.');
    p.D = ParseNumber(row.D, '.');
    ASSERT_FALSE(ValidateParameters(p).has_value()) << row.what;
    EXPECT_EQ(test::FaultOf([&] { (void)CalculateDrive(p); }), row.fault) << row.what;
  }
}

}  // namespace
}  // namespace kelvor
