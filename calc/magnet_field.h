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
// the bore sheet summed only for D1 > 0 (S(D1) = 0 otherwise). The 60 angles span 2 PiApprox, a little
// short of a full turn; that is not corrected. Every operation is one extended-precision step in exactly
// this order.

#include <array>

#include "calc/drive_parameters.h"
#include "calc/extended.h"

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

// The same value, bit for bit, computed the slow way: every operation in the order written, the cosine
// taken per sample, each step checked as it is made (from cleared flags). It is the path that names the
// first fault exactly.
long double MagnetRadialFieldStepByStep(const DriveParameters& p, long double r, long double z,
                                        long double Br);

// The field at many points for one magnet, as MagnetRadialField computes it but with what depends on the
// radius alone or on the height alone worked out once for each, and the cosines and weights taken from a
// table made once per process. Every value that enters a sum is the one the step-by-step evaluation gives.
// Nothing is checked: faults only set the floating-point flags, which the caller reads.
class RadialFieldSweep {
 public:
  // r r + (D D) 0.25 and r D for the outer sheet and the bore sheet.
  struct Radius {
    long double outerSquares = 0, outerProduct = 0;
    long double boreSquares = 0, boreProduct = 0;
  };
  // (h 0.5 - z)^2 and (h 0.5 + z)^2: the squared axial distances to the sheets' ends at +h/2 and -h/2.
  struct Height {
    long double toTop = 0, toBottom = 0;
  };

  RadialFieldSweep(const DriveParameters& p, long double Br);

  Radius AtRadius(long double r) const;
  Height AtHeight(long double z) const;
  long double Field(const Radius& radius, const Height& height) const;

 private:
  struct Samples {
    std::array<long double, FieldAngleSamples> cosine;  // cos phi_i
    std::array<long double, FieldAngleSamples> weight;  // cos phi_i dphi
  };
  static const Samples& AngleSamples();

  const Samples& samples_;
  long double D1_, D2_, h_;
  bool ring_;
  long double scaledBr_;  // Br (1/(8 PiApprox))
};

}  // namespace kelvor
