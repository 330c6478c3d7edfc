#include "calc/operating_point.h"

#include <cmath>

#include "calc/coil_force.h"
#include "calc/coil_inductance.h"
#include "calc/fault_check.h"

namespace kelvor {

OperatingPointValues OperatingPoint(const DriveParameters& p, long double N, long double R,
                                    const CoilSumsSource& sums) {
  // The called calculations start from clear flags, so every value is checked before the next call.
  ClearFaultsBefore(N, R);
  auto inductance = [&p](long double height) { return CoilInductance(p.R1, p.R2, height, p.D, p.Lambda); };

  OperatingPointValues v;
  long double t = Checked(2 * inductance(p.H));
  const long double spanningBoth = Checked((p.H + p.H) + p.s);
  t = Checked(t - inductance(spanningBoth));
  const long double spanningOne = Checked(p.H + p.s);
  const long double oneWithGap = inductance(spanningOne);
  t = Checked(2 * oneWithGap + t);
  const long double gapAlone = inductance(p.s);
  v.L = Checked(t - gapAlone);

  const long double omega = Checked(TwoPiApprox * p.f);
  const long double X = Checked(omega * v.L);
  const long double Z = Checked(std::sqrt(R * R + X * X));
  v.I = Checked(p.U / Z);
  v.P = Checked((v.I * v.I) * R);
  v.F = ForceFromSums(p, sums ? sums(p) : CoilForceSums(p), N, v.I);
  v.K1 = Checked(v.F / v.I);
  v.K2 = Checked(v.F / v.P);
  return v;
}

}  // namespace kelvor
