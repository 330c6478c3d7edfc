#include "calc/coil_force.h"

#include <array>

#include "calc/extended.h"
#include "calc/fault_check.h"
#include "calc/magnet_field.h"

namespace kelvor {

namespace {

// The cell radii and the field's terms for them, worked out once per column for all the rows of both coils.
struct Columns {
  std::array<long double, ForceGridCells> radius;
  std::array<RadialFieldSweep::Radius, ForceGridCells> field;
};

// One coil's sum, fast: the field's height terms once per row; still rows outer, columns inner.
long double SweptCoilSum(const RadialFieldSweep& sweep, const Columns& columns, long double nearFace,
                         long double H, long double cellWidth, long double cellHeight) {
  long double sum = 0;
  for (int j = 0; j < ForceGridCells; ++j) {
    const long double z = nearFace + (H * (j + 0.5L)) * ForceGridFraction;
    const RadialFieldSweep::Height height = sweep.AtHeight(z);
    for (int i = 0; i < ForceGridCells; ++i) {
      const long double B = sweep.Field(columns.field[i], height);
      sum = ((B * columns.radius[i]) * cellWidth) * cellHeight + sum;
    }
  }
  return sum;
}

long double SweptCoilForce(const DriveParameters& p, long double turns, long double current) {
  const RadialFieldSweep sweep(p, p.Br);
  const long double depth = p.R2 - p.R1;
  const long double cellWidth = depth * ForceGridFraction;
  const long double cellHeight = p.H * ForceGridFraction;
  Columns columns;
  for (int i = 0; i < ForceGridCells; ++i) {
    columns.radius[i] = ((i + 0.5L) * depth) * ForceGridFraction + p.R1;
    columns.field[i] = sweep.AtRadius(columns.radius[i]);
  }
  const long double first = SweptCoilSum(sweep, columns, p.s * 0.5L - p.dz, p.H, cellWidth, cellHeight);
  const long double second = SweptCoilSum(sweep, columns, p.s * 0.5L + p.dz, p.H, cellWidth, cellHeight);
  return (((TwoPiApprox * turns) * current) / (depth * p.H)) * (first + second);
}

// The first coil's near face lies s/2 - dz above the magnet's mid-plane, the mirrored second's s/2 + dz.
long double CoilSumStepByStep(const DriveParameters& p, bool mirrored, long double cellWidth,
                              long double cellHeight) {
  long double sum = 0;
  for (int j = 0; j < ForceGridCells; ++j) {
    const long double half = Checked(p.s * 0.5L);
    const long double nearFace = Checked(mirrored ? half + p.dz : half - p.dz);
    const long double z = Checked(nearFace + Checked(Checked(p.H * (j + 0.5L)) * ForceGridFraction));
    for (int i = 0; i < ForceGridCells; ++i) {
      const long double depth = Checked(p.R2 - p.R1);
      const long double r = Checked(Checked(Checked((i + 0.5L) * depth) * ForceGridFraction) + p.R1);
      const long double B = MagnetRadialFieldStepByStep(p, r, z, p.Br);
      sum = Checked(Checked(Checked(Checked(B * r) * cellWidth) * cellHeight) + sum);
    }
  }
  return sum;
}

}  // namespace

long double CoilForceStepByStep(const DriveParameters& p, long double turns, long double current) {
  ClearFaultsBefore(turns, current);
  const long double cellWidth = Checked(Checked(p.R2 - p.R1) * ForceGridFraction);
  const long double cellHeight = Checked(p.H * ForceGridFraction);
  const long double first = CoilSumStepByStep(p, false, cellWidth, cellHeight);
  const long double second = CoilSumStepByStep(p, true, cellWidth, cellHeight);
  const long double twoPiTurnsCurrent = Checked(Checked(TwoPiApprox * turns) * current);
  const long double factor = Checked(twoPiTurnsCurrent / Checked(Checked(p.R2 - p.R1) * p.H));
  return Checked(factor * Checked(first + second));
}

long double CoilForce(const DriveParameters& p, long double turns, long double current) {
  ClearFaultsBefore(turns, current);
  const long double force = SweptCoilForce(p, turns, current);
  if (!FaultRaised(force)) return force;
  return CoilForceStepByStep(p, turns, current);
}

}  // namespace kelvor
