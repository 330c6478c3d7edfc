#pragma once
// How far each of the rules' four self-inductance series lies from the exact self-inductance of the winding
// it is given: a table of the relative error (series - exact) / exact over each series' range of shapes,
// computed once from the converged references (tools/series_errors.cpp writes design/series_error_table.h),
// and read by bilinear interpolation.
//
// Each series has its own grid of 21 x 21 nodes on the unit square, in coordinates along which its error is
// smooth, and the nodes reach just past its range (there it still gives a number), so a winding at the edge
// of its range is read between nodes of its own series:
//   long coil    x = k / k(0.75), k = 1 / sqrt(1 + 4 beta^2)  y = delta
//   short coil   x = beta / 0.75                              y = gamma
//   disc         x = delta / 0.5                              y = 1 / gamma
//   thick disc   x = (delta - 0.5) / 0.5                      y = 1 / gamma
// A node whose shape degenerates (beta, delta or gamma of 0, delta of 1) holds the error at the nearest
// shape the references take: beta no smaller than 5e-3 (for a disc, than delta / 100), delta no smaller than
// 1e-4 (for a disc, 5e-3) and no larger than 0.99, beta no larger than 50.

#include <array>

#include "calc/coil_inductance.h"

namespace kelvor {

inline constexpr int SeriesErrorNodes = 21;
// The relative errors at the nodes, [i][j] at x = i / 20, y = j / 20.
using SeriesErrorGrid = std::array<std::array<long double, SeriesErrorNodes>, SeriesErrorNodes>;

// A winding's shape as the series read it.
struct WindingRatios {
  long double beta;   // height / (R1 + R2)
  long double delta;  // (R2 - R1) / (R1 + R2); gamma = delta / beta
};

// The grid coordinates of `shape` for `regime`'s table, each held to [0, 1].
std::array<long double, 2> SeriesErrorCoordinates(CoilRegime regime, WindingRatios shape);

// The shape at the node (x, y) of `regime`'s table: what the references are computed for.
WindingRatios SeriesErrorNodeShape(CoilRegime regime, long double x, long double y);

// The relative error of the series the rules choose for the winding `shape`, from the table (a few units in
// the last of its four digits, and within about a tenth of the error itself between the nodes).
long double SeriesError(const CoilShape& shape);

}  // namespace kelvor
