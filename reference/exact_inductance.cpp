#include "reference/exact_inductance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "calc/rounded_math.h"
#include "reference/elliptic_integrals.h"
#include "reference/exact_field.h"

namespace kelvor::reference {
namespace {

// g(zeta) = zeta ln(zeta + sqrt(zeta^2 + q)) - sqrt(zeta^2 + q), the regular part of the heights' integral.
long double Regular(long double zeta, long double q) {
  const long double root = std::sqrt(zeta * zeta + q);
  return zeta * rounded::Ln(zeta + root) - root;
}

// One term of the heights' combination: its weight and its axial distance.
struct HeightTerm {
  long double weight;
  long double zeta;  // > 0
};

// The integral over 0..2pi of cos(phi) sum(weight g(zeta)) dphi at radii r1, r2. The integrand is even in
// phi, so the half turn 0..pi is integrated. It is periodic and analytic, so the trapezoid rule on n + 1
// points converges geometrically, at a rate of about exp(-n zeta / r): n is doubled from 16 until two
// successive values differ by less than 1e-14 of the value, or by less than the rounding of the sum (64 units
// in the last place of the summed magnitudes of the terms, whose cancellation, a second difference for the
// mutual inductance, can leave that as the floor). A height or gap far below the radii makes the integrand
// peak sharply at phi = 0 when r1 is near r2; when 64 intervals are not enough, adaptive Gauss–Kronrod
// quadrature, which halves its way into the peak, takes over. Each sample costs one unit of `work`, when
// given.
long double AngularIntegral(long double r1, long double r2, std::span<const HeightTerm> terms,
                            InductanceReference& tally, WorkBudget* work) {
  const long double rr = r1 * r1 + r2 * r2;
  const long double twice = 2 * r1 * r2;
  struct Sample {
    long double value = 0, magnitude = 0;  // cos(phi) sum(weight g), and the same of the terms' magnitudes
  };
  auto sample = [&](long double phi) {
    const long double c = std::cos(phi);
    const long double q = rr - twice * c;
    Sample s;
    for (const HeightTerm& term : terms) {
      const long double part = term.weight * Regular(term.zeta, q);
      s.value += part;
      s.magnitude += std::fabs(part);
    }
    ++tally.evaluations;
    s.value *= c;
    s.magnitude *= std::fabs(c);
    return s;
  };

  auto afford = [&](int samples) {
    if (work == nullptr || work->Take(static_cast<std::uint64_t>(samples))) return true;
    tally.converged = false;
    return false;
  };
  // Trapezoid sums on the half turn: the ends with weight 1/2, the points between with weight 1.
  if (!afford(2)) return 0;
  const Sample start = sample(0), end = sample(Pi);
  long double sum = (start.value + end.value) / 2, magnitude = (start.magnitude + end.magnitude) / 2;
  long double previous = sum * 2 * Pi;
  for (int n = 2; n <= 64; n *= 2) {
    // Doubling the intervals adds the odd multiples of pi/n.
    if (!afford(n / 2)) return previous;
    for (int j = 1; j < n; j += 2) {
      const Sample s = sample(Pi * j / n);
      sum += s.value;
      magnitude += s.magnitude;
    }
    const long double current = sum * (2 * Pi / n);
    const long double roundingFloor =
        64 * std::numeric_limits<long double>::epsilon() * magnitude * (2 * Pi / n);
    if (n >= 16 && std::fabs(current - previous) <= 1e-14L * std::fabs(current) + roundingFloor)
      return current;
    previous = current;
  }
  // The same two criteria: 1e-13 of the integral of |f|, or the rounding floor of the terms (their integral
  // over the half turn estimated by the last trapezoid sum).
  const long double floor = 64 * std::numeric_limits<long double>::epsilon() * magnitude * (Pi / 64);
  const QuadratureResult half =
      Integrate([&](long double phi) { return sample(phi).value; }, 0, Pi, {1e-13L, floor, 2000}, {}, {work});
  if (!half.converged) tally.converged = false;
  return 2 * half.value;
}

// The integral over 0..2pi of cos(phi) sqrt(q): g at zeta = 0 with its sign changed, in closed form.
long double CosineWeightedDistance(long double r1, long double r2) {
  const long double sum = r1 + r2;
  const long double m = std::min(4 * r1 * r2 / (sum * sum), 1.0L);     // rounding may step past 1
  const long double complement = (r1 - r2) * (r1 - r2) / (sum * sum);  // 1 - m, formed without cancelling
  const CompleteEllipticIntegrals integrals = CompleteElliptic(std::sqrt(m));
  // (1 - m) K tends to 0 as m tends to 1. Where m is within rounding of 1, K = ln(4 / sqrt(1 - m)) to far
  // better than the precision of the product.
  long double complementK = 0;
  if (complement >= 1e-16L) {
    complementK = complement * integrals.K;
  } else if (complement > 0) {
    complementK = complement * rounded::Ln(4 / std::sqrt(complement));
  }
  return 4 * sum / (3 * m) * ((m - 2) * integrals.E + 2 * complementK);
}

// The integral of f(r1, r2) over the square R1..R2 squared, for f symmetric in r1 and r2: twice the triangle
// r2 < r1. The kernel counts its evaluations in the result, and marks it when one of them did not converge;
// it takes its own work, the two quadratures over the radii none.
template <typename Kernel>
InductanceReference SquareIntegral(long double R1, long double R2, long double tolerance, WorkBudget* work,
                                   Kernel&& kernel) {
  const QuadratureTolerance inner{tolerance / 10, 0, 4000};
  const QuadratureTolerance outer{tolerance, 0, 4000};
  InductanceReference result;
  result.converged = true;
  const QuadratureResult total = Integrate(
      [&](long double r1) {
        const QuadratureResult row =
            Integrate([&](long double r2) { return kernel(r1, r2, result); }, R1, r1, inner, {}, {work, 0});
        result.converged = result.converged && row.converged;
        return row.value;
      },
      R1, R2, outer, {}, {work, 0});
  result.value = 2 * total.value;
  result.error = 2 * total.error;
  result.converged = result.converged && total.converged;
  return result;
}

void Scale(InductanceReference& reference, long double factor) {
  reference.value *= factor;
  reference.error *= std::fabs(factor);
}

}  // namespace

InductanceReference CoilInductanceIntegral(long double R1, long double R2, long double height,
                                           long double tolerance, WorkBudget* work) {
  // Windings z1, z2 in [0, height]: G(height) - 2 G(0) + G(-height) = 2 G(height) - 2 G(0), G being even.
  // With the angular integrals that is 2 (T(height) + pi height r</r>) + 2 C(r1, r2), halved by the 1/2 of
  // the loops' mutual inductance.
  const HeightTerm terms[] = {{1, height}};
  return SquareIntegral(R1, R2, tolerance, work,
                        [&](long double r1, long double r2, InductanceReference& tally) {
                          const long double ratio = r1 < r2 ? r1 / r2 : r2 / r1;
                          const long double angular = AngularIntegral(r1, r2, terms, tally, work) +
                                                      Pi * height * ratio + CosineWeightedDistance(r1, r2);
                          return r1 * r2 * angular;
                        });
}

InductanceReference CoilInductanceOf(InductanceReference integral, long double R1, long double R2,
                                     long double height, long double turns) {
  const long double density = turns / ((R2 - R1) * height);
  Scale(integral, Mu0 * density * density);
  return integral;
}

InductanceReference ExactCoilInductance(long double R1, long double R2, long double height, long double turns,
                                        long double tolerance, WorkBudget* work) {
  return CoilInductanceOf(CoilInductanceIntegral(R1, R2, height, tolerance, work), R1, R2, height, turns);
}

InductanceReference MutualInductanceIntegral(long double R1, long double R2, long double H, long double gap,
                                             long double tolerance, WorkBudget* work) {
  // Windings z1 in [0, H], z2 in [H + gap, 2H + gap]: G(2H + gap) - 2 G(H + gap) + G(gap). The logarithmic
  // parts cancel, (2H + gap) - 2 (H + gap) + gap being 0: the windings do not touch.
  const HeightTerm terms[] = {{1, 2 * H + gap}, {-2, H + gap}, {1, gap}};
  return SquareIntegral(R1, R2, tolerance, work,
                        [&](long double r1, long double r2, InductanceReference& tally) {
                          return r1 * r2 * AngularIntegral(r1, r2, terms, tally, work);
                        });
}

InductanceReference MutualInductanceOf(InductanceReference integral, long double R1, long double R2,
                                       long double H, long double turns) {
  const long double density = turns / ((R2 - R1) * H);
  Scale(integral, Mu0 / 2 * density * density);
  return integral;
}

InductanceReference ExactMutualInductance(long double R1, long double R2, long double H, long double gap,
                                          long double turns, long double tolerance, WorkBudget* work) {
  return MutualInductanceOf(MutualInductanceIntegral(R1, R2, H, gap, tolerance, work), R1, R2, H, turns);
}

}  // namespace kelvor::reference
