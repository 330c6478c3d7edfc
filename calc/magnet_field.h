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

#include <array>

#include "calc/drive_parameters.h"
#include "calc/extended.h"
#include "calc/fault_check.h"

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

// How the kernels of the field and the force meet floating-point faults. The formulas are written once, in
// the kernels, on a policy's Step(); both policies make every value with the same operations on the same
// operands, so they agree to the last bit, and differ only in where a value is made and whether the flags
// are looked at. A calculation runs FlagsAtEnd and reads the flags once; only when they show a fault does it
// run again with EveryStep, to throw the first one.
//
// FlagsAtEnd never looks at the flags: a fault only raises them. What depends on the point's radius alone or
// on its height alone is made once and reused for every point that shares it, and a ring's two sheets are
// summed side by side, each sum in its own order.
struct FlagsAtEnd {
  static constexpr bool ReusesTerms = true;
  static long double Step(long double value) noexcept { return value; }
};

// EveryStep checks each operation as it is made and makes every value at its place in the written order,
// again at each use unless it was checked there already, so the first fault in that order is the one thrown.
struct EveryStep {
  static constexpr bool ReusesTerms = false;
  static long double Step(long double value) { return Checked(value); }
};

// cos phi_i and the weight cos phi_i dphi of the 60 samples, made once per process for every kernel.
struct AngleSampleTable;

// The field of one magnet at many points. A point is given as its radius (AtRadius) and its height
// (AtHeight), so that a grid of points can have each made once per column and once per row. Starts from the
// flags as they are: the caller clears them before and, with FlagsAtEnd, reads them after.
template <class Check>
class RadialFieldKernel {
 public:
  enum Sheet { Outer = 0, Bore = 1 };
  // r r + (D D) 0.25 and r D for one sheet, so that q = squares - c product.
  struct SheetTerms {
    long double squares = 0, product = 0;
  };
  // The point's radius, and with FlagsAtEnd its terms for each sheet.
  struct Radius {
    long double r = 0;
    std::array<SheetTerms, 2> sheet;
  };
  // The point's height, and with FlagsAtEnd (h 0.5 - z)^2 and (h 0.5 + z)^2: the squared axial distances to
  // the sheets' ends at +h/2 and -h/2.
  struct Height {
    long double z = 0;
    long double toTop = 0, toBottom = 0;
  };

  RadialFieldKernel(const DriveParameters& p, long double Br);

  Radius AtRadius(long double r) const;
  Height AtHeight(long double z) const;
  long double Field(const Radius& radius, const Height& height) const;

 private:
  struct Distances {
    long double hi, lo;
  };
  Distances SampleDistances(int i, Sheet sheet, const Radius& radius, const Height& height) const;
  long double AddSample(int i, Distances d, long double sum) const;
  template <bool Ring>
  std::array<long double, 2> SheetSums(const Radius& radius, const Height& height) const;

  const AngleSampleTable& samples_;
  std::array<long double, 2> diameter_;  // D2, D1
  long double h_;
  bool ring_;
  long double scaledBr_;  // Br (1/(8 PiApprox))
};

extern template class RadialFieldKernel<FlagsAtEnd>;
extern template class RadialFieldKernel<EveryStep>;

}  // namespace kelvor
