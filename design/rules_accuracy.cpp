#include "design/rules_accuracy.h"

#include <array>
#include <cmath>
#include <limits>

#include "calc/coil_inductance.h"
#include "calc/rounded_math.h"
#include "design/series_error.h"

namespace kelvor {
namespace {

constexpr long double Pi = 3.14159265358979323846264338327950288L;

// How much larger than the table's value a span's error is taken, and the least error granted any span: the
// table's interpolation between nodes and its four digits.
constexpr long double SpanUncertainty = 0.1L, SpanFloor = 2e-6L;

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

// The force rules' error terms. RadialCell and AxialCell weigh the error of a grid cell next to an end
// circle of a magnet's sheet, and AxialDecay how fast the axial cells' error falls as the clearance grows
// against their height; AngularCloseness and AngularDecay do the same for the 60-point angular rule, whose
// points lie the sheet's radius / 60 apart around it; AxialSmoothness weighs the axial cells against the
// magnet's height, over which the field changes even far from the edges. Fitted to the converged references
// on the maps of docs/model.md and on a random sample of designs (kelvor-accuracy-sample 2000 1), then raised
// until no design of those, of a second sample (seed 2) or of flat coils with builds up to twelve times R1
// was off by more than 1 % unflagged. (RadialCell near pi / 24 times the share of the edge's field that the
// logarithm above describes; the others have no such simple form.)
constexpr long double RadialCell = 0.05L, AxialCell = 0.032L, AxialDecay = 1.3L, AngularCloseness = 12.0L,
                      AngularDecay = 1.0L, AxialSmoothness = 0.105L;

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
    // The grid's and the angular rule's misses next to the edge, per unit of the view: the axial cells'
    // error reaches a cell beyond the coil's ends.
    const long double radialAndAngular =
        RadialCell * radialCell * radialCell +
        AngularCloseness * (radius / 60) * (radius / 60) * rounded::Exp(-AngularDecay * 60 * c / radius);
    const long double axial = AxialCell * axialCell * axialCell * rounded::Exp(-AxialDecay * c / axialCell);
    for (const long double edge : {bottom, top}) {
      // Coil 1 from s/2 to s/2 + H and coil 2 its mirror image: the share of the edge's view that the span
      // z1..z2 of a coil's inner face fills, (sin(angle to z2) - sin(angle to z1)) / 2 with the angles seen
      // from the edge across the clearance (what an arc tangent would give, with square roots alone, which
      // round correctly).
      auto view = [edge, c](long double z1, long double z2) {
        const long double far = (z2 - edge) / c, near = (z1 - edge) / c;
        return (far / std::sqrt(1 + far * far) - near / std::sqrt(1 + near * near)) / 2;
      };
      for (const long double z1 : {p.s / 2, -p.s / 2 - p.H}) {
        missed += p.R1 * (view(z1, z1 + p.H) * radialAndAngular +
                          view(z1 - axialCell, z1 + p.H + axialCell) * axial);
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
