#include "design/series_error.h"

#include <algorithm>
#include <cmath>

#include "design/series_error_table.h"

namespace kelvor {
namespace {

// k at beta = 0.75, where the long coil's range begins, squared: 1 / (1 + 4 0.75^2).
constexpr long double LongCoilEdgeKSquared = 1 / 3.25L;
// The nearest shapes the references take to the degenerate edges of the grids.
constexpr long double SmallestBeta = 5e-3L, SmallestDelta = 1e-4L, LargestDelta = 0.99L, LargestBeta = 50;
// A disc's: delta no smaller than 5e-3, beta no smaller than a hundredth of delta.
constexpr long double SmallestDiscDelta = 5e-3L, SmallestDiscHeight = 0.01L;

long double Unit(long double v) {
  return std::clamp(v, 0.0L, 1.0L);
}

const SeriesErrorGrid& TableOf(CoilRegime regime) {
  switch (regime) {
    case CoilRegime::LongCoil:
      return LongCoilErrors;
    case CoilRegime::ShortCoil:
      return ShortCoilErrors;
    case CoilRegime::Disc:
      return DiscErrors;
    case CoilRegime::ThickDisc:
      break;
  }
  return ThickDiscErrors;
}

}  // namespace

std::array<long double, 2> SeriesErrorCoordinates(CoilRegime regime, WindingRatios shape) {
  const long double gamma = shape.delta / shape.beta;
  switch (regime) {
    case CoilRegime::LongCoil:
      // k / k(0.75) = sqrt((1 + 4 0.75^2) / (1 + 4 beta^2)).
      return {Unit(std::sqrt(1 / (LongCoilEdgeKSquared * (1 + 4 * shape.beta * shape.beta)))),
              Unit(shape.delta)};
    case CoilRegime::ShortCoil:
      return {Unit(shape.beta / 0.75L), Unit(gamma)};
    case CoilRegime::Disc:
      return {Unit(shape.delta / 0.5L), Unit(1 / gamma)};
    case CoilRegime::ThickDisc:
      break;
  }
  return {Unit((shape.delta - 0.5L) / 0.5L), Unit(1 / gamma)};
}

WindingRatios SeriesErrorNodeShape(CoilRegime regime, long double x, long double y) {
  switch (regime) {
    case CoilRegime::LongCoil: {
      // beta from k = x k(0.75): beta = sqrt(1 / k^2 - 1) / 2.
      const long double kSquared = x * x * LongCoilEdgeKSquared;
      const long double beta = kSquared > 0 ? std::sqrt(1 / kSquared - 1) / 2 : LargestBeta;
      return {std::min(beta, LargestBeta), std::clamp(y, SmallestDelta, LargestDelta)};
    }
    case CoilRegime::ShortCoil: {
      const long double beta = std::max(0.75L * x, SmallestBeta);
      return {beta, std::clamp(beta * y, SmallestDelta, LargestDelta)};
    }
    case CoilRegime::Disc: {
      // A disc is flatter than it is thick, so its smallest height goes with its smallest build.
      const long double delta = std::max(0.5L * x, SmallestDiscDelta);
      return {delta * std::max(y, SmallestDiscHeight), delta};
    }
    case CoilRegime::ThickDisc:
      break;
  }
  const long double delta = std::min(0.5L + 0.5L * x, LargestDelta);
  return {std::max(delta * y, SmallestBeta), delta};
}

long double SeriesError(const CoilShape& shape) {
  const CoilRegime regime = ChooseRegime(shape);
  const auto [x, y] = SeriesErrorCoordinates(regime, {shape.beta, shape.delta});
  const SeriesErrorGrid& table = TableOf(regime);
  // The cell holding (x, y), and the position within it.
  constexpr int last = SeriesErrorNodes - 1;
  const int i = std::min(static_cast<int>(x * last), last - 1),
            j = std::min(static_cast<int>(y * last), last - 1);
  const long double u = x * last - i, v = y * last - j;
  return (1 - u) * ((1 - v) * table[i][j] + v * table[i][j + 1]) +
         u * ((1 - v) * table[i + 1][j] + v * table[i + 1][j + 1]);
}

}  // namespace kelvor
