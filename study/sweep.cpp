#include "study/sweep.h"

#include <algorithm>
#include <cmath>

#include "calc/fault_check.h"
#include "design/numeric_text.h"

namespace kelvor::study {

long double WeightedMean(long double from, long double to, long double t) {
  // Neither term is larger than its end.
  ClearFaultsBefore(from, to, t);
  return Checked(from * (1 - t) + to * t);
}

long double LinearPoint(long double from, long double to, std::size_t i, std::size_t count) {
  if (i == 0) return from;
  if (i + 1 == count) return to;
  const auto step = static_cast<long double>(i);
  const auto last = static_cast<long double>(count - 1);
  ClearFaultsBefore(from, to);
  const long double written = from + (to - from) * step / last;
  if (!FaultRaised(written)) return written;
  return WeightedMean(from, to, step / last);  // (to - from) i overflowed
}

long double LogPoint(long double from, long double to, std::size_t i, std::size_t count) {
  if (i == 0) return from;
  if (i + 1 == count) return to;
  const long double lgFrom = std::log10(std::fabs(from));
  const long double lgTo = std::log10(std::fabs(to));
  const long double exponent =
      lgFrom + (lgTo - lgFrom) * static_cast<long double>(i) / static_cast<long double>(count - 1);
  const long double least = std::fmin(std::fabs(from), std::fabs(to));
  const long double most = std::fmax(std::fabs(from), std::fabs(to));
  long double magnitude = 0;
  if (exponent == std::nearbyint(exponent)) {
    // A whole power of ten is the value its text reads to, so that a decade of a sweep is the design typed.
    magnitude = ParseNumber("1e" + std::to_string(static_cast<long long>(exponent)), '.');
  } else {
    ClearFaultsBefore(from, to);
    magnitude = std::pow(10.0L, exponent);
    if (FaultRaised(magnitude))
      magnitude = most;  // past the largest value: only an end within rounding of it
  }
  // The logarithms and the power round, and can carry a point a little past an end: each stays between them.
  magnitude = std::clamp(magnitude, least, most);
  return std::signbit(from) ? -magnitude : magnitude;
}

long double SweepAxis::Point(std::size_t j) const {
  switch (spacing) {
    case Spacing::Linear:
      return LinearPoint(from, to, j, count);
    case Spacing::Log:
      return LogPoint(from, to, j, count);
    case Spacing::List:
      break;
  }
  return values[j];
}

std::uint64_t GridSize(std::span<const SweepAxis> axes) {
  std::uint64_t size = 1;
  for (const SweepAxis& axis : axes) size *= axis.count;
  return size;
}

DriveParameters AtPoint(DriveParameters base, std::span<const SweepAxis> axes,
                        std::span<const long double> point) {
  for (std::size_t a = 0; a < axes.size(); ++a) base.*axes[a].field = point[a];
  return base;
}

std::vector<long double> GridPoint(std::span<const SweepAxis> axes, std::uint64_t index) {
  std::vector<long double> point(axes.size());
  for (std::size_t a = axes.size(); a-- > 0;) {
    point[a] = axes[a].Point(static_cast<std::size_t>(index % axes[a].count));
    index /= axes[a].count;
  }
  return point;
}

PointRange ShardRange(std::uint64_t total, std::uint64_t part, std::uint64_t parts) {
  __extension__ using Wide = unsigned __int128;  // total * parts needs up to 128 bits
  auto boundary = [&](std::uint64_t k) { return static_cast<std::uint64_t>(Wide(total) * k / parts); };
  return {boundary(part - 1), boundary(part)};
}

}  // namespace kelvor::study
