#include "calc/magnet_field.h"

#include <cmath>

#include "calc/fault_check.h"

namespace kelvor {

namespace {

// One sheet's sum, each operation a checked step in the order of the formula.
long double SheetSumStepByStep(long double D, long double h, long double r, long double z) {
  long double sum = 0;
  for (int i = 0; i < FieldAngleSamples; ++i) {
    const long double phi = Checked(Checked(Checked((i + 0.5L) * 2) * PiApprox) * OneSixtieth);
    const long double c = Checked(std::cos(phi));
    const long double rr = Checked(r * r);
    const long double DD = Checked(D * D);
    const long double squares = Checked(rr + Checked(DD * 0.25L));
    const long double rD = Checked(r * D);
    const long double q = Checked(squares - Checked(c * rD));
    const long double top = Checked(Checked(h * 0.5L) - z);
    const long double dHi = Checked(std::sqrt(Checked(q + Checked(top * top))));
    const long double bottom = Checked(Checked(h * 0.5L) + z);
    const long double dLo = Checked(std::sqrt(Checked(q + Checked(bottom * bottom))));
    const long double weight = Checked(c * FieldAngleStep);
    const long double inverseHi = Checked(1 / dHi);
    const long double inverseLo = Checked(1 / dLo);
    sum = Checked(Checked(weight * Checked(inverseHi - inverseLo)) + sum);
  }
  return sum;
}

}  // namespace

long double MagnetRadialFieldStepByStep(const DriveParameters& p, long double r, long double z,
                                        long double Br) {
  ClearFaultsBefore(r, z, Br);
  const long double outer = SheetSumStepByStep(p.D2, p.h, r, z);
  const long double bore = p.D1 > 0 ? SheetSumStepByStep(p.D1, p.h, r, z) : 0;
  const long double outerTerm = Checked(p.D2 * outer);
  const long double difference = Checked(outerTerm - Checked(p.D1 * bore));
  return Checked(difference * Checked(Br * FieldScale));
}

long double MagnetRadialField(const DriveParameters& p, long double r, long double z, long double Br) {
  ClearFaultsBefore(r, z, Br);
  const RadialFieldSweep sweep(p, Br);
  const long double field = sweep.Field(sweep.AtRadius(r), sweep.AtHeight(z));
  if (!FaultRaised(field)) return field;
  return MagnetRadialFieldStepByStep(p, r, z, Br);
}

const RadialFieldSweep::Samples& RadialFieldSweep::AngleSamples() {
  static const Samples samples = [] {
    Samples built{};
    for (int i = 0; i < FieldAngleSamples; ++i) {
      long double phi = ((i + 0.5L) * 2) * PiApprox * OneSixtieth;
      // The library's cosine at run time, the one the step-by-step path calls, never the compiler's own
      // folding of a constant argument, which rounds correctly and so may differ in the last bit.
      asm volatile("" : "+m"(phi));
      built.cosine[i] = std::cos(phi);
      built.weight[i] = built.cosine[i] * FieldAngleStep;
    }
    return built;
  }();
  return samples;
}

RadialFieldSweep::RadialFieldSweep(const DriveParameters& p, long double Br)
    : samples_(AngleSamples()), D1_(p.D1), D2_(p.D2), h_(p.h), ring_(p.D1 > 0), scaledBr_(Br * FieldScale) {}

RadialFieldSweep::Radius RadialFieldSweep::AtRadius(long double r) const {
  Radius radius;
  const long double rr = r * r;
  radius.outerSquares = rr + (D2_ * D2_) * 0.25L;
  radius.outerProduct = r * D2_;
  if (ring_) {
    radius.boreSquares = rr + (D1_ * D1_) * 0.25L;
    radius.boreProduct = r * D1_;
  }
  return radius;
}

RadialFieldSweep::Height RadialFieldSweep::AtHeight(long double z) const {
  const long double top = h_ * 0.5L - z;
  const long double bottom = h_ * 0.5L + z;
  return {top * top, bottom * bottom};
}

long double RadialFieldSweep::Field(const Radius& radius, const Height& height) const {
  // Square roots and divisions are nearly all of the cost; each sample's are independent of the others', so
  // the processor overlaps them, and for a ring the two sheets run side by side. Each sum keeps its own
  // order.
  const auto& cosine = samples_.cosine;
  const auto& weight = samples_.weight;
  long double outer = 0;
  long double bore = 0;
  if (ring_) {
    for (int i = 0; i < FieldAngleSamples; ++i) {
      const long double qOuter = radius.outerSquares - cosine[i] * radius.outerProduct;
      const long double qBore = radius.boreSquares - cosine[i] * radius.boreProduct;
      const long double outerHi = std::sqrt(qOuter + height.toTop);
      const long double outerLo = std::sqrt(qOuter + height.toBottom);
      const long double boreHi = std::sqrt(qBore + height.toTop);
      const long double boreLo = std::sqrt(qBore + height.toBottom);
      outer = weight[i] * (1 / outerHi - 1 / outerLo) + outer;
      bore = weight[i] * (1 / boreHi - 1 / boreLo) + bore;
    }
  } else {
    for (int i = 0; i < FieldAngleSamples; ++i) {
      const long double q = radius.outerSquares - cosine[i] * radius.outerProduct;
      const long double dHi = std::sqrt(q + height.toTop);
      const long double dLo = std::sqrt(q + height.toBottom);
      outer = weight[i] * (1 / dHi - 1 / dLo) + outer;
    }
  }
  return (D2_ * outer - D1_ * bore) * scaledBr_;
}

}  // namespace kelvor
