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

}  // namespace kelvor::reference
