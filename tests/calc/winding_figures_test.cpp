#include "calc/winding_figures.h"

#include <gtest/gtest.h>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"
#include "tests/support/fault_message.h"

namespace kelvor {
namespace {

using test::RoundsTo;

TEST(WindingFigures, GivesTheDefaultDesignsTurnsAndResistance) {
  const WindingFigureValues w = WindingFigures(DefaultDesign());
  EXPECT_TRUE(RoundsTo(w.N, "1909.86"));
  EXPECT_TRUE(RoundsTo(w.R, "382.736"));
  // To the last digit, as the command-line tool prints them.
  EXPECT_TRUE(RoundsTo(w.N, "1.90985934968143227719e+03"));
  EXPECT_TRUE(RoundsTo(w.R, "3.82735813676159028318e+02"));
}

TEST(WindingFigures, ScalesWithTheWireAndTheWinding) {
  const DriveParameters base = DefaultDesign();
  const WindingFigureValues w = WindingFigures(base);

  DriveParameters thinner = base;
  thinner.D = base.D / 2;  // halving is exact, and so are the factors 4 and 16
  const WindingFigureValues t = WindingFigures(thinner);
  EXPECT_EQ(t.N, 4 * w.N);
  EXPECT_EQ(t.R, 16 * w.R);

  DriveParameters negative = base;
  negative.D = -base.D;  // D enters only squared
  EXPECT_EQ(WindingFigures(negative).N, w.N);
  EXPECT_EQ(WindingFigures(negative).R, w.R);
}

TEST(WindingFigures, EndsWithTheFirstFloatingPointFault) {
  const struct {
    const char* wireDiameter;
    FloatingPointFault fault;
  } rows[] = {
      {"0", FloatingPointFault::DivisionByZero},  // N divides by zero
      {"1E-2470", FloatingPointFault::Overflow},  // pi D^2 is a denormal: N overflows before R divides by 0
  };
  for (const auto& row : rows) {
    DriveParameters p = DefaultDesign();
    p.D = ParseNumber(row.wireDiameter, '.');
    EXPECT_EQ(test::FaultOf([&] { (void)WindingFigures(p); }), row.fault) << "D = " << row.wireDiameter;
  }
}

}  // namespace
}  // namespace kelvor
