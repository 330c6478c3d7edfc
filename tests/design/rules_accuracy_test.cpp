// The accuracy warning's parts that need no reference: where the series-error table is read, and the
// estimate's plain cases. tests/reference/accuracy_test.cpp holds the table and the warning to the
// references.

#include "design/rules_accuracy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "calc/coil_inductance.h"
#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/series_error.h"
#include "design/series_error_table.h"
#include "tests/support/extended_compare.h"

namespace kelvor {
namespace {

using test::Show;

// Each series' grid, read back: the shape of an inner node lies at that node's coordinates (so the tool
// computed the table where the lookup reads it), and a winding of that shape reads the node's value.
TEST(SeriesErrorTable, ReadsEachNodeWhereTheToolComputedIt) {
  SetCalculationFloatingPointMode();
  struct Grid {
    CoilRegime regime;
    const SeriesErrorGrid& table;
  };
  for (const Grid grid :
       {Grid{CoilRegime::LongCoil, LongCoilErrors}, Grid{CoilRegime::ShortCoil, ShortCoilErrors},
        Grid{CoilRegime::Disc, DiscErrors}, Grid{CoilRegime::ThickDisc, ThickDiscErrors}}) {
    for (int i = 1; i < SeriesErrorNodes - 1; ++i) {
      for (int j = 1; j < SeriesErrorNodes - 1; ++j) {
        const long double x = i / 20.0L, y = j / 20.0L;
        const WindingRatios ratios = SeriesErrorNodeShape(grid.regime, x, y);
        const auto [u, v] = SeriesErrorCoordinates(grid.regime, ratios);
        SCOPED_TRACE(::testing::Message()
                     << "node " << i << ", " << j << " of " << static_cast<int>(grid.regime));
        // The smallest heights and builds are held off the degenerate shapes: those nodes move.
        if (ratios.beta <= 5e-3L || ratios.delta <= 5e-3L) continue;
        EXPECT_LE(std::fabs(u - x) + std::fabs(v - y), 1e-15L) << Show(u) << ", " << Show(v);
        const CoilShape shape =
            MakeCoilShape(1 - ratios.delta, 1 + ratios.delta, 2 * ratios.beta, 1e-3L, 0.5L);
        if (ChooseRegime(shape) != grid.regime) continue;  // a node past the series' range
        EXPECT_LE(std::fabs(SeriesError(shape) - grid.table[i][j]),
                  1e-9L * std::fabs(grid.table[i][j]) + 1e-15L);
      }
    }
  }
}

// Without a magnet there is no force, in the rules and in the references alike: nothing to warn of. The
// default design is well within 1 % in both.
TEST(RulesErrorEstimate, PlainCases) {
  SetCalculationFloatingPointMode();
  DriveParameters p = DefaultDesign();
  const RulesErrorEstimate usual = EstimateRulesError(p, CalculateDrive(p));
  EXPECT_LT(usual.inductance, 0.005L);
  EXPECT_LT(usual.force, 0.001L);
  p.Br = 0;
  EXPECT_EQ(EstimateRulesError(p, CalculateDrive(p)).force, 0);
  EXPECT_FALSE(RulesMayBeOff(p, CalculateDrive(p)).Any());
}

}  // namespace
}  // namespace kelvor
