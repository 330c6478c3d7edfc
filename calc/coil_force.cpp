#include "calc/coil_force.h"

#include <array>
#include <type_traits>

#include "calc/extended.h"
#include "calc/fault_check.h"
#include "calc/magnet_field.h"

namespace kelvor {

namespace {

// r_i = ((i + 0.5) (R2 - R1)) 0.02 + R1, the radius of the centres of column i's cells.
template <class Check>
long double ColumnRadius(int i, long double depth, long double R1) {
  return Check::Step(Check::Step(Check::Step((i + 0.5L) * depth) * ForceGridFraction) + R1);
}

// The columns' radii with the field's terms there. FlagsAtEnd makes them here, once for all the rows of both
// coils; EveryStep makes each in its cell, where it is written.
template <class Check>
class Columns {
 public:
  using Radius = typename RadialFieldKernel<Check>::Radius;
  // The column made once, or the column made now.
  using Column = std::conditional_t<Check::ReusesTerms, const Radius&, Radius>;

  Columns(const RadialFieldKernel<Check>& field, long double depth, long double R1)
      : field_(field), depth_(depth), R1_(R1) {
    if constexpr (Check::ReusesTerms) {
      for (int i = 0; i < ForceGridCells; ++i) made_[i] = field.AtRadius(ColumnRadius<Check>(i, depth, R1));
    }
  }

  Column operator[](int i) const {
    if constexpr (Check::ReusesTerms) {
      return made_[i];
    } else {
      return field_.AtRadius(ColumnRadius<Check>(i, depth_, R1_));
    }
  }

 private:
  const RadialFieldKernel<Check>& field_;
  long double depth_, R1_;
  std::array<Radius, Check::ReusesTerms ? ForceGridCells : 0> made_{};
};

// One coil's sum of ((B r_i) dr) dz over its cells, rows outer, columns inner. `nearFace` is the height of
// the coil's face nearer the magnet's mid-plane.
template <class Check>
long double CoilSum(const RadialFieldKernel<Check>& field, const Columns<Check>& columns,
                    long double nearFace, long double H, long double cellWidth, long double cellHeight) {
  long double sum = 0;
  for (int j = 0; j < ForceGridCells; ++j) {
    const long double z =
        Check::Step(nearFace + Check::Step(Check::Step(H * (j + 0.5L)) * ForceGridFraction));
    const auto height = field.AtHeight(z);
    for (int i = 0; i < ForceGridCells; ++i) {
      const typename Columns<Check>::Column radius = columns[i];
      const long double B = field.Field(radius, height);
      sum = Check::Step(Check::Step(Check::Step(Check::Step(B * radius.r) * cellWidth) * cellHeight) + sum);
    }
  }
  return sum;
}

// F = (((2 PiApprox) turns) current / ((R2 - R1) H)) (S1 + S2), every step in the order written. R2 - R1 and
// s 0.5 are made once, at their first place; making them again could not fault.
template <class Check>
long double ForceOf(const DriveParameters& p, long double turns, long double current) {
  const RadialFieldKernel<Check> field(p, p.Br);
  const long double depth = Check::Step(p.R2 - p.R1);
  const long double cellWidth = Check::Step(depth * ForceGridFraction);
  const long double cellHeight = Check::Step(p.H * ForceGridFraction);
  const Columns<Check> columns(field, depth, p.R1);
  // The first coil's near face lies s/2 - dz above the magnet's mid-plane, the mirrored second's s/2 + dz.
  const long double half = Check::Step(p.s * 0.5L);
  const long double first = CoilSum(field, columns, Check::Step(half - p.dz), p.H, cellWidth, cellHeight);
  const long double second = CoilSum(field, columns, Check::Step(half + p.dz), p.H, cellWidth, cellHeight);
  const long double twoPiTurnsCurrent = Check::Step(Check::Step(TwoPiApprox * turns) * current);
  const long double factor = Check::Step(twoPiTurnsCurrent / Check::Step(depth * p.H));
  return Check::Step(factor * Check::Step(first + second));
}

}  // namespace

long double CoilForce(const DriveParameters& p, long double turns, long double current) {
  ClearFaultsBefore(turns, current);
  const long double force = ForceOf<FlagsAtEnd>(p, turns, current);
  if (!FaultRaised(force)) return force;
  ClearFaultsBefore(turns, current);
  return ForceOf<EveryStep>(p, turns, current);
}

}  // namespace kelvor
