#pragma once
// Self- and mutual inductances of coaxial windings of rectangular cross-section with uniform current density.
//
// Two coaxial loops of radii r1, r2 at axial distance zeta have the mutual inductance
//   M = (mu0 r1 r2 / 2) integral over 0..2pi of cos(phi) / sqrt(q + zeta^2) dphi,  q = r1^2 + r2^2 - 2 r1 r2
//   cos(phi)
// (Neumann). Spreading n turns evenly over each cross-section, the two integrals over the heights are done in
// closed form: 1/sqrt(q + zeta^2) has the second antiderivative G(zeta) = zeta asinh(zeta/sqrt(q)) -
// sqrt(q + zeta^2), so windings z1 in [a1, b1], z2 in [a2, b2] give
//   G(b2 - a1) - G(b2 - b1) - G(a2 - a1) + G(a2 - b1).
// G = g - (zeta/2) ln q with g(zeta) = zeta ln(zeta + sqrt(zeta^2 + q)) - sqrt(zeta^2 + q). Since the
// integral of cos(phi) ln q is -2 pi r</r> (its Fourier series), the logarithmic singularity at r1 = r2, phi
// = 0 leaves in closed form: the angular integrals of g for zeta > 0 are of a function analytic and periodic
// in phi, taken by the trapezoid rule, which converges geometrically and is doubled until it has; at zeta =
// 0, g = -sqrt(q), whose integral is (4 (r1 + r2) / (3 m)) ((m - 2) E - 2 (m - 1) K), m = 4 r1 r2 / (r1 +
// r2)^2. What remains is an integral over the two radii, symmetric in them and taken on the triangle r2 < r1
// with the diagonal, where the integrand has a (r1 - r2)^2 ln|r1 - r2| kink, as its edge.

#include "reference/adaptive_quadrature.h"

namespace kelvor::reference {

struct InductanceReference {
  long double value = 0;      // H
  long double error = 0;      // the quadrature's estimate, H
  long long evaluations = 0;  // evaluations of the angular integrals
  bool converged = false;
};

// The self-inductance of a winding R1..R2 x height of `turns` turns spread evenly over its cross-section.
// Each quadrature takes its evaluations from `work` when given.
InductanceReference ExactCoilInductance(long double R1, long double R2, long double height, long double turns,
                                        long double tolerance = ReferenceTolerance,
                                        WorkBudget* work = nullptr);

// The mutual inductance of two such windings of height H each, `turns` turns each, on one axis a gap `gap`
// apart, both wound in the same sense.
InductanceReference ExactMutualInductance(long double R1, long double R2, long double H, long double gap,
                                          long double turns, long double tolerance = ReferenceTolerance,
                                          WorkBudget* work = nullptr);

// The two in their parts: the integrals, which read the windings' geometry alone, and the inductances the
// turns make of them (scaled by the square of the turn density turns / ((R2 - R1) height)).
// ExactCoilInductance is CoilInductanceOf(CoilInductanceIntegral(...), ...), and likewise the mutual
// inductance, bit for bit.
InductanceReference CoilInductanceIntegral(long double R1, long double R2, long double height,
                                           long double tolerance = ReferenceTolerance,
                                           WorkBudget* work = nullptr);
InductanceReference CoilInductanceOf(InductanceReference integral, long double R1, long double R2,
                                     long double height, long double turns);
InductanceReference MutualInductanceIntegral(long double R1, long double R2, long double H, long double gap,
                                             long double tolerance = ReferenceTolerance,
                                             WorkBudget* work = nullptr);
InductanceReference MutualInductanceOf(InductanceReference integral, long double R1, long double R2,
                                       long double H, long double turns);

}  // namespace kelvor::reference
