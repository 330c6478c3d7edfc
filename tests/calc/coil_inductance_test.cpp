#include "calc/coil_inductance.h"

#include <gtest/gtest.h>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor {
namespace {

using test::RoundsTo;

struct Winding {
  long double R1, R2, height, D, Lambda;
};

long double InductanceOf(const Winding& w) {
  return CoilInductance(w.R1, w.R2, w.height, w.D, w.Lambda);
}
CoilShape ShapeOf(const Winding& w) {
  return MakeCoilShape(w.R1, w.R2, w.height, w.D, w.Lambda);
}

TEST(CoilInductance, ChoosesTheExpansionByShapeAndReturnsItsValue) {
  // Worked cases, to the digits given with them. The first three sit exactly on a threshold (the inputs are
  // exactly representable) and go to the regime tested first; the neighbour is what the expansion on the
  // other side would give. The last four are the coils of the window's default design, its texts read as
  // Calculate reads them: one coil, the span of both coils and the gap, one coil and the gap, the gap alone.
  const DriveParameters d = DefaultDesign();
  const auto coil = [&d](long double height) { return Winding{d.R1, d.R2, height, d.D, d.Lambda}; };
  using R = CoilRegime;
  const struct Case {
    const char* what;
    Winding winding;
    R regime;
    const char* turns;  // nullptr: not given
    const char* henries;
    R neighbour = R::LongCoil;
    const char* neighbourHenries = nullptr;  // nullptr: not given
  } rows[] = {
      // clang-format off
      {"beta = 0.75", {1, 3, 3, 0.01L, 0.5L}, R::LongCoil, "38197.18699", "3057.865",
                      R::ShortCoil, "3081.554"},
      {"gamma = 1", {1, 3, 2, 0.01L, 0.5L}, R::ShortCoil, nullptr, "1643.791", R::Disc, "1644.885"},
      {"delta = 0.5", {1, 3, 0.5L, 0.01L, 0.5L}, R::Disc, nullptr, "144.5512", R::ThickDisc, "144.5569"},
      {"delta = 2/3", {1, 5, 0.5L, 0.01L, 0.5L}, R::ThickDisc, nullptr, "780.1645"},
      {"practical winding", {0.01L, 0.02L, 0.02L, 0.0005L, 0.7L}, R::ShortCoil, "713.0142", "9.740537e-3"},
      {"default H", coil(d.H), R::ShortCoil, "1909.859", "0.04650947"},
      {"default 2H + s", coil((d.H + d.H) + d.s), R::ShortCoil, "4201.691", "0.1610047"},
      {"default H + s", coil(d.H + d.s), R::ShortCoil, "2291.831", "0.06284025"},
      {"default s", coil(d.s), R::Disc, "381.9719", "0.002516678"},
      // clang-format on
  };
  for (const Case& row : rows) {
    const CoilShape shape = ShapeOf(row.winding);
    EXPECT_EQ(ChooseRegime(shape), row.regime) << row.what;
    if (row.turns) {
      EXPECT_TRUE(RoundsTo(shape.CoilTurns, row.turns)) << row.what;
    }
    EXPECT_TRUE(RoundsTo(InductanceOf(row.winding), row.henries)) << row.what;
    if (row.neighbourHenries) {
      EXPECT_TRUE(RoundsTo(CoilSeries(row.neighbour, shape), row.neighbourHenries)) << row.what;
    }
  }
}

TEST(CoilInductance, DefaultCoilSitsExactlyOnTheShortCoilBoundary) {
  // "0.01" and "0.005" read as values one exactly twice the other, so gamma = 1 and the short coil is chosen;
  // the disc expansion would differ by less than 4e-6 of the value.
  const DriveParameters d = DefaultDesign();
  const CoilShape shape = MakeCoilShape(d.R1, d.R2, d.H, d.D, d.Lambda);
  EXPECT_EQ(shape.gamma, 1.0L);
  EXPECT_TRUE(test::RelativelyNear(DiscCoilSeries(shape), ShortCoilSeries(shape), 4e-6L));
}

TEST(CoilInductance, EndsWithTheFirstFloatingPointFault) {
  using F = FloatingPointFault;
  const struct {
    const char* what;
    Winding winding;
    F fault;
  } rows[] = {
      {"D = 0: the turn count divides by zero", {1, 3, 2, 0, 0.5L}, F::DivisionByZero},
      {"height = 0: gamma divides by zero", {1, 3, 0, 0.01L, 0.5L}, F::DivisionByZero},
      {"negative height: ln(4 / beta) of the short coil", {1, 3, -0.5L, 0.01L, 0.5L}, F::InvalidOperation},
      {"R1 = 0: ln(rho) of the thick disc", {0, 5, 0.5L, 0.01L, 0.5L}, F::DivisionByZero},
      // Two faults: the first is named, not the one ThrowOnFault would rank first within one step.
      {"D = 0, height = 0: 0/0 in n before 1/0 in gamma", {1, 3, 0, 0, 0.5L}, F::InvalidOperation},
      {"R2 = R1, height < 0: ln(4 / beta) before 1/gamma", {1, 1, -0.5L, 0.01L, 0.5L}, F::InvalidOperation},
      // rho is computed for a long coil too: R2 = 0 divides by zero before the long coil's ln(4 / delta < 0).
      {"R2 = 0, beta = 1", {1, 0, 1, 0.01L, 0.5L}, F::DivisionByZero},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(test::FaultOf([&] { (void)InductanceOf(row.winding); }), row.fault) << row.what;
  }
}

}  // namespace
}  // namespace kelvor
