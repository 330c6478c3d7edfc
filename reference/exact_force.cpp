#include "reference/exact_force.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "reference/exact_field.h"

namespace kelvor::reference {
namespace {

// The magnet counts as far from the windings when the sphere around it is at most this share of the distance
// to their nearest point. There its multipoles up to FarHighestOrder leave out at most 2e-25 of the dipole's
// scale, while the closed form's end loops, nearly equal, cancel: it loses digits with the distance
// (1e-13 of the field at 0.1 m from the default magnet, a hundredth of it at 1 km).
constexpr long double FarRatio = 1 / 20.0L;
constexpr int FarHighestOrder = 21;

// The integral of r B_r over both windings of the field `field`, each evaluation of it taking its share of
// the work.
template <typename Field>
QuadratureResult WindingIntegral(const DriveParameters& p, long double tolerance, WorkShare fieldWork,
                                 ForceReference& result, Field&& field) {
  const QuadratureTolerance inner{tolerance / 10, 0, 4000};
  const QuadratureTolerance outer{tolerance, 0, 4000};
  const long double top = p.h / 2;
  result.converged = true;
  // The first coil's near face lies s/2 - dz above the magnet's mid-plane, the mirrored second's s/2 + dz.
  auto coilAtRadius = [&](long double r, long double nearFace) {
    const QuadratureResult column = Integrate([&](long double z) { return field(r, z); }, nearFace,
                                              nearFace + p.H, inner, {-top, top}, fieldWork);
    result.evaluations += column.evaluations;
    result.converged = result.converged && column.converged;
    return column.value;
  };
  const QuadratureResult sum = Integrate(
      [&](long double r) { return r * (coilAtRadius(r, p.s / 2 - p.dz) + coilAtRadius(r, p.s / 2 + p.dz)); },
      p.R1, p.R2, outer, {}, {fieldWork.budget, 0});
  result.converged = result.converged && sum.converged;
  return sum;
}

// The distance from the magnet's centre to the nearest point of either winding.
long double NearestWindingDistance(const DriveParameters& p) {
  long double nearest = std::numeric_limits<long double>::infinity();
  for (const long double nearFace : {p.s / 2 - p.dz, p.s / 2 + p.dz}) {
    const long double farFace = nearFace + p.H;
    const long double z =
        nearFace <= 0 && farFace >= 0 ? 0 : std::min(std::fabs(nearFace), std::fabs(farFace));
    nearest = std::min(nearest, std::sqrt(p.R1 * p.R1 + z * z));
  }
  return nearest;
}

}  // namespace

ForceIntegral WindingForceIntegral(const DriveParameters& p, long double tolerance, WorkBudget* work,
                                   FieldForm form) {
  ForceReference tally;
  ForceIntegral integral;
  const long double nearest = NearestWindingDistance(p);
  const MagnetMultipoles multipoles(p, p.Br, FarHighestOrder);
  const bool far = form == FieldForm::Chosen ? multipoles.Radius() <= FarRatio * nearest
                                             : form == FieldForm::Multipoles && multipoles.Radius() < nearest;
  if (far) {
    // Each point of the windings (of area (R2^2 - R1^2) H / 2 weighted by r) lies at least `nearest` away.
    const QuadratureResult sum =
        WindingIntegral(p, tolerance, {work, 1}, tally,
                        [&](long double r, long double z) { return multipoles.RadialField(r, z); });
    const long double truncation = (p.R2 * p.R2 - p.R1 * p.R1) * p.H * multipoles.TruncationBound(nearest);
    integral.value = sum.value;
    integral.error = sum.error + truncation;
    integral.converged = tally.converged && truncation <= tolerance / 10 * sum.absolute;
  } else {
    // A field evaluation sums two or four end loops, each a pair of complete elliptic integrals, which costs
    // about three angular samples of the inductances: that many units of work.
    const QuadratureResult sum =
        WindingIntegral(p, tolerance, {work, p.D1 > 0 ? 12u : 6u}, tally,
                        [&](long double r, long double z) { return ExactRadialField(p, r, z, p.Br); });
    integral.value = sum.value;
    integral.error = sum.error;
    integral.converged = tally.converged;
  }
  integral.evaluations = tally.evaluations;
  return integral;
}

ForceReference ForceOfIntegral(const ForceIntegral& integral, const DriveParameters& p, long double turns,
                               long double current) {
  const long double factor = 2 * Pi * turns * current / ((p.R2 - p.R1) * p.H);
  ForceReference result;
  result.F = factor * integral.value;
  result.error = std::fabs(factor) * integral.error;
  result.evaluations = integral.evaluations;
  result.converged = integral.converged;
  return result;
}

ForceReference ExactCoilForce(const DriveParameters& p, long double turns, long double current,
                              long double tolerance, WorkBudget* work, FieldForm form) {
  return ForceOfIntegral(WindingForceIntegral(p, tolerance, work, form), p, turns, current);
}

}  // namespace kelvor::reference
