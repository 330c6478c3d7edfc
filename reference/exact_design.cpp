#include "reference/exact_design.h"

#include <cmath>
#include <limits>

#include "reference/exact_field.h"
#include "reference/exact_inductance.h"

namespace kelvor::reference {

DesignReference ExactOperatingPoint(const DriveParameters& p, long double N, long double R,
                                    long double tolerance, const WorkLimit& limit) {
  WorkBudget work(limit.evaluations, limit.stop);
  const InductanceReference self = ExactCoilInductance(p.R1, p.R2, p.H, N, tolerance, &work);
  const InductanceReference mutual = ExactMutualInductance(p.R1, p.R2, p.H, p.s, N, tolerance, &work);
  DesignReference reference;
  reference.selfInductance = self.value;
  reference.mutualInductance = mutual.value;
  OperatingPointValues& v = reference.values;
  v.L = 2 * self.value - 2 * mutual.value;
  const long double X = 2 * Pi * p.f * v.L;
  v.I = p.U / std::sqrt(R * R + X * X);
  v.P = v.I * v.I * R;
  const ForceReference force = ExactCoilForce(p, N, v.I, tolerance, &work);
  v.F = force.F;
  v.K1 = v.F / v.I;
  v.K2 = v.F / v.P;
  reference.converged = self.converged && mutual.converged && force.converged;
  reference.stopped = work.Stopped();
  return reference;
}

long double RelativeDifference(long double rules, long double exact) {
  if (exact == 0) return rules == 0 ? 0 : std::numeric_limits<long double>::quiet_NaN();
  return (rules - exact) / exact;
}

}  // namespace kelvor::reference
