#include "reference/exact_design.h"

#include <cmath>
#include <limits>

#include "reference/exact_field.h"
#include "reference/exact_inductance.h"

namespace kelvor::reference {

GeometryReferences ExactGeometryReferences(const DriveParameters& p, long double tolerance,
                                           const WorkLimit& limit) {
  WorkBudget work(limit.evaluations, limit.stop);
  GeometryReferences geometry;
  geometry.self = CoilInductanceIntegral(p.R1, p.R2, p.H, tolerance, &work);
  geometry.mutual = MutualInductanceIntegral(p.R1, p.R2, p.H, p.s, tolerance, &work);
  geometry.force = WindingForceIntegral(p, tolerance, &work);
  geometry.stopped = work.Stopped();
  return geometry;
}

DesignReference ExactOperatingPointOf(const DriveParameters& p, long double N, long double R,
                                      const GeometryReferences& geometry) {
  const InductanceReference self = CoilInductanceOf(geometry.self, p.R1, p.R2, p.H, N);
  const InductanceReference mutual = MutualInductanceOf(geometry.mutual, p.R1, p.R2, p.H, N);
  DesignReference reference;
  reference.selfInductance = self.value;
  reference.mutualInductance = mutual.value;
  OperatingPointValues& v = reference.values;
  v.L = 2 * self.value - 2 * mutual.value;
  const long double X = 2 * Pi * p.f * v.L;
  v.I = p.U / std::sqrt(R * R + X * X);
  v.P = v.I * v.I * R;
  const ForceReference force = ForceOfIntegral(geometry.force, p, N, v.I);
  v.F = force.F;
  v.K1 = v.F / v.I;
  v.K2 = v.F / v.P;
  reference.converged = self.converged && mutual.converged && force.converged;
  reference.stopped = geometry.stopped;
  return reference;
}

DesignReference ExactOperatingPoint(const DriveParameters& p, long double N, long double R,
                                    long double tolerance, const WorkLimit& limit) {
  return ExactOperatingPointOf(p, N, R, ExactGeometryReferences(p, tolerance, limit));
}

long double RelativeDifference(long double rules, long double exact) {
  if (exact == 0) return rules == 0 ? 0 : std::numeric_limits<long double>::quiet_NaN();
  return (rules - exact) / exact;
}

}  // namespace kelvor::reference
