#include "calc/coil_inductance.h"

#include <cmath>

#include "calc/fault_check.h"

namespace kelvor {

CoilShape MakeCoilShape(long double R1, long double R2, long double height, long double D,
                        long double Lambda) {
  // One checked step per value, each ending in its only division, so the first fault is the one named.
  ClearFaultsBefore(R1, R2, height, D, Lambda);
  CoilShape s;
  s.R1 = R1;
  s.R2 = R2;
  s.height = height;
  s.CoilTurns = Checked(Lambda * 4 * (R2 - R1) * height / (PiApprox * D * D));
  s.beta = Checked(height / (R1 + R2));
  s.k = Checked(1 / std::sqrt(s.beta * 4 * s.beta + 1));
  s.gamma = Checked((R2 - R1) / height);
  s.rho = Checked(R1 / R2);
  s.delta = Checked((R2 - R1) / (R1 + R2));
  return s;
}

CoilRegime ChooseRegime(const CoilShape& shape) {
  if (shape.beta >= 0.75L) return CoilRegime::LongCoil;
  if (shape.gamma <= 1) return CoilRegime::ShortCoil;
  if (shape.delta <= 0.5L) return CoilRegime::Disc;
  return CoilRegime::ThickDisc;
}

long double CoilSeries(CoilRegime regime, const CoilShape& shape) {
  switch (regime) {
    case CoilRegime::LongCoil:
      return LongCoilSeries(shape);
    case CoilRegime::ShortCoil:
      return ShortCoilSeries(shape);
    case CoilRegime::Disc:
      return DiscCoilSeries(shape);
    case CoilRegime::ThickDisc:
      return ThickDiscCoilSeries(shape);
  }
  return ThickDiscCoilSeries(shape);
}

long double CoilInductance(long double R1, long double R2, long double height, long double D,
                           long double Lambda) {
  const CoilShape shape = MakeCoilShape(R1, R2, height, D, Lambda);
  return CoilSeries(ChooseRegime(shape), shape);
}

}  // namespace kelvor
