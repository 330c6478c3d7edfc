#pragma once
// The radial induction beside an axially magnetised ring or cylinder magnet.
//
// The magnet is modelled as two coaxial cylindrical current sheets of its height h, centred on its
// mid-plane: the outer face of diameter D2 and, for a ring (D1 > 0), the bore face of diameter D1, whose
// current runs the other way. For each sheet the Biot–Savart integral along the height is taken in closed
// form; the integral left around the circumference is taken by the midpoint rule with 60 angle samples.
// For a sheet of diameter D and a point at radius r and height z above the mid-plane, sample i
// (i = 0 .. 59, in this order) is
//   phi = ((i + 0.5) 2) PiApprox (1/60),   c = cos phi,
//   q = (r r + (D D) 0.25) - c (r D)       the squared distance, across the axis, to the sheet's line at phi,
//   d_hi = sqrt(q + (h 0.5 - z)^2)        the distance to that line's end at +h/2,
//   d_lo = sqrt(q + (h 0.5 + z)^2)        and to its end at -h/2,
//   S = (c dphi) (1/d_hi - 1/d_lo) + S    from S = 0, with dphi = 2 PiApprox / 60;
// and the field is
//   B_r = (D2 S(D2) - D1 S(D1)) (Br (1/(8 PiApprox))),
// the bore sheet summed only for D1 > 0 (S(D1) = 0 otherwise), after the outer sheet. The 60 angles span
// 2 PiApprox, a little short of a full turn; that is not corrected. Every operation is one extended-precision
// step in exactly this order.

#include "calc/drive_parameters.h"

namespace kelvor {

inline constexpr int FieldAngleSamples = 60;
// 2 PiApprox / 60 = 15707963/150000000: the angle step of the rule and each sample's weight.
inline constexpr long double FieldAngleStep = 0.1047197533333333333357843L;
// 1/60, the factor that places the sample angles.
inline constexpr long double OneSixtieth = 0.01666666666666666666745723L;
// 1/(8 PiApprox) = 625000/15707963: Biot–Savart's mu0/(4 pi) times the sheet current Br/mu0, with the
// 1/2 that turns the sheet's diameter D into its radius.
inline constexpr long double FieldScale = 0.03978873645169650577783568L;

// B_r in tesla at radius r and height z (from the magnet's mid-plane), for remanent induction Br; reads
// D1, D2 and h of `p`. Throws FloatingPointError with the first fault's message when the arithmetic faults
// (only inputs outside the validation rules can make it), so no infinity or NaN is ever returned.
long double MagnetRadialField(const DriveParameters& p, long double r, long double z, long double Br);

}  // namespace kelvor
