#include "reference/exact_force.h"

#include <cstdint>

#include "reference/exact_field.h"

namespace kelvor::reference {

ForceReference ExactCoilForce(const DriveParameters& p, long double turns, long double current,
                              long double tolerance, WorkBudget* work) {
  const QuadratureTolerance inner{tolerance / 10, 0, 4000};
  const QuadratureTolerance outer{tolerance, 0, 4000};
  const long double top = p.h / 2;
  // A field evaluation sums two or four end loops, each a pair of complete elliptic integrals, which costs
  // about three angular samples of the inductances: that many units of work.
  const std::uint64_t fieldCost = p.D1 > 0 ? 12 : 6;
  ForceReference result;
  result.converged = true;
  // The first coil's near face lies s/2 - dz above the magnet's mid-plane, the mirrored second's s/2 + dz.
  auto coilAtRadius = [&](long double r, long double nearFace) {
    const QuadratureResult column =
        Integrate([&](long double z) { return ExactRadialField(p, r, z, p.Br); }, nearFace, nearFace + p.H,
                  inner, {-top, top}, {work, fieldCost});
    result.evaluations += column.evaluations;
    result.converged = result.converged && column.converged;
    return column.value;
  };
  const QuadratureResult sum = Integrate(
      [&](long double r) { return r * (coilAtRadius(r, p.s / 2 - p.dz) + coilAtRadius(r, p.s / 2 + p.dz)); },
      p.R1, p.R2, outer, {}, {work, 0});
  const long double factor = 2 * Pi * turns * current / ((p.R2 - p.R1) * p.H);
  result.F = factor * sum.value;
  result.error = std::fabs(factor) * sum.error;
  result.converged = result.converged && sum.converged;
  return result;
}

}  // namespace kelvor::reference
