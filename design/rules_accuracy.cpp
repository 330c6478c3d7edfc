#include "design/rules_accuracy.h"

#include <array>
#include <cmath>
#include <limits>

#include "calc/coil_inductance.h"
#include "design/series_error.h"

namespace kelvor {
namespace {

// libm's extended exponential and arc tangent, whose last bit may differ between processors: the estimate
// only decides a warning, far coarser than that. Replace them with calc's correctly rounded ones once it has
// them.
long double Exp(long double x) {
  return std::exp(x);
}
long double Atan(long double x) {
  return std::atan(x);
}

constexpr long double Pi = 3.14159265358979323846264338327950288L;

// How much larger than the table's value a span's error is taken, and the least error granted any span: the
// table's interpolation between nodes and its four digits.
constexpr long double SpanUncertainty = 0.1L, SpanFloor = 1e-6L;

// L = 2 L(H) - L(2H + s) + 2 L(H + s) - L(s): each span's series error from the table, weighted by the
// span's share of L, summed with their signs; then each span's uncertainty added.
long double InductanceError(const DriveParameters& p) {
  struct Span {
    long double height, weight;
  };
  const std::array<Span, 4> spans = {{{p.H, 2}, {2 * p.H + p.s, -1}, {p.H + p.s, 2}, {p.s, -1}}};
  long double L = 0, error = 0, uncertainty = 0;
  for (const Span& span : spans) {
    const CoilShape shape = MakeCoilShape(p.R1, p.R2, span.height, p.D, p.Lambda);
    const long double value = CoilSeries(ChooseRegime(shape), shape);
    const long double relative = SeriesError(shape);
    L += span.weight * value;
    // The series exceeds the exact inductance by value - value / (1 + relative).
    error += span.weight * value * relative / (1 + relative);
    uncertainty += std::fabs(span.weight * value) * (SpanUncertainty * std::fabs(relative) + SpanFloor);
  }
  // Against the exact L = L - error.
  return (std::fabs(error) + uncertainty) / std::fabs(L - error);
}

// The force rules' error terms, fitted to the converged references on a random sample of designs and on the
// maps of docs/model.md, then raised by a fifth so that none of those designs lay above its estimate.
// RadialCell and AxialCell weigh the error of a grid cell next to an end circle of a magnet's sheet, and
// AxialDecay how fast the axial cells' error falls as the clearance grows against their height;
// AngularCloseness and AngularDecay do the same for the 60-point angular rule, whose points lie the sheet's
// radius / 60 apart around it; AxialSmoothness weighs the axial cells against the magnet's height, over which
// the field changes even far from the edges.
constexpr long double RadialCell = 0.013L, AxialCell = 0.023L, AxialDecay = 1.3L, AngularCloseness = 8.6L,
                      AngularDecay = 1.0L, AxialSmoothness = 0.075L;

// The relative error of the rules' force per unit current. Near an end circle of a sheet of the magnet
// (radius a, a clearance c = R1 - a from the winding) B_r grows as (Br / 2 pi) ln(1 / distance), and the grid
// and the angular rule miss part of that peak: each end circle adds, for each coil, the errors of the cells
// next to it, weighted by how much of the circle's view the coil's inner face fills. With F = 2 pi J (sum of
// r B_r over the cells), J = N I / ((R2 - R1) H), the force they miss is J R1 Br (the weighted cell errors),
// measured against the rules' own F = K1 I; the exact force is at least |F| less that, so the estimate is e /
// (1 - e) of their ratio e.
long double ForceError(const DriveParameters& p, const DriveResults& rules) {
  if (p.Br == 0) return 0;  // no force, exactly, in the rules and in the references
  const long double radialCell = (p.R2 - p.R1) / 50, axialCell = p.H / 50;
  const long double top = p.dz + p.h / 2, bottom = p.dz - p.h / 2;
  long double missed = 0;
  for (const long double radius : {p.D2 / 2, p.D1 / 2}) {
    if (radius <= 0) continue;
    const long double c = p.R1 - radius;
    const long double cells =
        RadialCell * radialCell * radialCell +
        AxialCell * axialCell * axialCell * Exp(-AxialDecay * c / axialCell) +
        AngularCloseness * (radius / 60) * (radius / 60) * Exp(-AngularDecay * 60 * c / radius);
    for (const long double edge : {bottom, top}) {
      // Coil 1 from s/2 to s/2 + H and coil 2 its mirror image: the share of the edge's view each fills.
      for (const long double z1 : {p.s / 2, -p.s / 2 - p.H}) {
        const long double view = (Atan((z1 + p.H - edge) / c) - Atan((z1 - edge) / c)) / Pi;
        missed += p.R1 * view * cells;
      }
    }
  }
  const long double e = missed * p.Br * rules.N / ((p.R2 - p.R1) * p.H * std::fabs(rules.K1)) +
                        AxialSmoothness * (axialCell / p.h) * (axialCell / p.h);
  return e < 1 ? e / (1 - e) : std::numeric_limits<long double>::infinity();
}

}  // namespace

RulesErrorEstimate EstimateRulesError(const DriveParameters& p, const DriveResults& rules) {
  const long double inductance = InductanceError(p);
  // The current I = U / sqrt(R^2 + X^2) carries the share X^2 / Z^2 of L's relative error.
  const long double X = 2 * Pi * p.f * rules.L;
  const long double reactanceShare = p.f > 0 ? X * X / (rules.R * rules.R + X * X) : 0;
  return {inductance, ForceError(p, rules) + reactanceShare * inductance};
}

AccuracyWarning RulesMayBeOff(const DriveParameters& p, const DriveResults& rules) {
  const RulesErrorEstimate estimate = EstimateRulesError(p, rules);
  return {estimate.inductance > AccuracyWarningLevel, estimate.force > AccuracyWarningLevel};
}

}  // namespace kelvor
