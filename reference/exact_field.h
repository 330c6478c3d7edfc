#pragma once
// The magnet's radial induction in closed form.
//
// The axially magnetised magnet is, for its field, two coaxial cylindrical current sheets of height h with
// the surface current Br/mu0 per unit height: its outer face (radius D2/2) and, for a ring, its bore face
// (radius D1/2) in the opposite sense (the magnet's own permeability taken as that of free space). A circular
// loop of radius a at height z' has the vector potential A(r, z - z') = mu0 I/(pi k) sqrt(a/r) [(1 - k^2/2)
// K(k) - E(k)], k^2 = 4 a r / ((a + r)^2 + (z - z')^2), with K and E the complete elliptic integrals; since
// B_r = -dA/dz, the sheet's integral over its height leaves only its two end loops:
//   B_r(r, z) = (Br/pi) sqrt(a/r) [G(k at z - h/2) - G(k at z + h/2)],  G(k) = ((1 - k^2/2) K - E)/k.
// This is the field that the 60-point angular rule of calc/magnet_field.h approximates.

#include <vector>

#include "calc/drive_parameters.h"

namespace kelvor::reference {

// The exact pi, where the rules take PiApprox.
inline constexpr long double Pi = 3.141592653589793238462643383279502884L;
// The magnetic constant from the exact pi, H/m.
inline constexpr long double Mu0 = 4e-7L * Pi;

// B_r in tesla at radius r > 0 and height z from the magnet's mid-plane, for remanent induction Br; reads D1,
// D2 and h of `p`. Finite everywhere off the sheets' end circles (r = D/2, z = +-h/2), where it grows
// logarithmically.
long double ExactRadialField(const DriveParameters& p, long double r, long double z, long double Br);

// The same field far from the magnet, as the series of its axial multipoles: the exterior expansion of an
// axially symmetric potential in zonal harmonics (Legendre polynomials, as in Jackson's Classical
// Electrodynamics, chapter 3).
//
// Outside the sphere of radius R_m = sqrt((D2/2)^2 + (h/2)^2) around the magnet's centre, the field is that
// of its end faces carrying the pole densities +-Br/mu0 (the same field as the current sheets': a uniformly
// magnetised body), B = -mu0 grad Phi with Phi = (1/(4 pi mu0)) Br sum Q_n P_n(cos theta) / rho^(n+1) over
// the odd orders n, Q_n the integral of rho'^n P_n(cos theta') over the top face less that over the bottom.
// With rho^n P_n = sum_k (-1)^k n! / (4^k k!^2 (n - 2k)!) z^(n-2k) r^(2k), the faces' integrals are in closed
// form; and d/dr (P_n(cos theta) / rho^(n+1)) = -sin(theta) P'_(n+1)(cos theta) / rho^(n+2), so
//   B_r = (Br / (4 pi)) sum over odd n of Q_n sin(theta) P'_(n+1)(cos theta) / rho^(n+2).
// Q_n is the integral through the magnet of the z-derivative of rho^n P_n, which is n rho^(n-1) P_(n-1), so
// |Q_n| <= h A n R_m^(n-1) (A the face's area); with |P'_(n+1)| <= (n + 1)(n + 2)/2 the orders past the
// last one kept add at most (|Br| / (4 pi)) (h A / rho^3) M (M + 1) (M + 2) / 2 t^(M-1) / (1 - t)^4 at rho, t
// = R_m / rho < 1, M the first order left out.
class MagnetMultipoles {
 public:
  // The orders 1, 3, ..., up to `highestOrder` (odd) of the magnet of `p` with remanent induction Br.
  MagnetMultipoles(const DriveParameters& p, long double Br, int highestOrder);

  // B_r in tesla at radius r and height z from the magnet's mid-plane, at a distance beyond R_m.
  long double RadialField(long double r, long double z) const;

  // The bound above on the orders left out, anywhere at distance `rho` or further (> R_m) from the centre.
  long double TruncationBound(long double rho) const;

  // R_m, the radius of the sphere around the magnet beyond which the series converges.
  long double Radius() const { return radius_; }

 private:
  long double Br_, radius_, dipoleScale_;  // dipoleScale_ = |Br| h A / (4 pi)
  std::vector<long double> moments_;       // Q_n / R_m^n for n = 1, 3, ...
};

}  // namespace kelvor::reference
