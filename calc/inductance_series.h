#pragma once
// Series expansions of the self-inductance of a multilayer coil of rectangular cross-section, and the power
// function they use.
//
// Each expansion holds for one range of shapes: the long coil (height large against the mean diameter), the
// short coil (radial build not above the height), the disc (build above the height, R2 <= 3 R1) and the thick
// disc (build above the height, R2 > 3 R1). Each is the difference of two terms: the inductance the winding
// would have if one of its dimensions shrank to nothing at the same turn count (the radial build for the two
// coil expansions, the height for the two disc expansions), less a correction for that dimension which
// vanishes with it. CoilInductance (calc/coil_inductance.h) picks the expansion whose range holds the shape.
// Sources: the first terms expand Lorenz's formula for a cylindrical current sheet (in k for the long coil,
// Rayleigh and Niven's series in beta for the short one) and the inductance of a flat disc winding (in
// delta); the corrections are Butterworth's for the build of a long multilayer coil and Stefan's (Maxwell's
// geometric mean distance of the section, with height and build exchanged for the discs), as collected in
// Rosa and Grover's "Formulas and Tables for the Calculation of Mutual and Self-Inductance" (Bulletin of the
// Bureau of Standards 8, 1912) and Grover's additions to it (14, 1918). The thick disc's first term is an
// empirical fit in rho whose source is not recorded.

#include "calc/extended.h"

namespace kelvor {

// The winding under evaluation: its turn count, its dimensions and the five ratios the expansions are written
// in. The expansions only read it; they use the radii only as the sum R1 + R2.
struct CoilShape {
  long double CoilTurns = 0;  // n, the turn count; not rounded to whole turns
  long double R1 = 0;         // inner radius, m
  long double R2 = 0;         // outer radius, m
  long double height = 0;     // m
  long double beta = 0;       // height / (R1 + R2): the height over the mean diameter
  long double k = 0;          // 1 / sqrt(1 + 4 beta^2) = (R1 + R2) / sqrt((R1 + R2)^2 + 4 height^2)
  long double gamma = 0;      // (R2 - R1) / height: the radial build over the height
  long double rho = 0;        // R1 / R2
  long double delta = 0;      // (R2 - R1) / (R1 + R2): the radial build over the mean diameter
};

// The constants that come from PiApprox, at their design values. The four reciprocals are what extended
// arithmetic makes of PiApprox (m PiApprox rounded, then the quotient rounded), one unit in the last place
// away from the nearest values of the exact quotients. The two products with 10^-7 are the nearest values of
// their exact decimals, one unit in the last place below what PiApprox times a stored 10^-7 gives. The others
// are both at once.
inline constexpr long double PiApproxSquared = 9.86960406437476L;             // = PiApprox * PiApprox
inline constexpr long double FourPiApproxSquaredE_7 = 3.947841625749904e-6L;  // 4 PiApprox^2 10^-7
inline constexpr long double EightOverThreePiApprox = 8 / (3 * PiApprox);
inline constexpr long double TwoOverThreePiApprox = 2 / (3 * PiApprox);
inline constexpr long double OneOverThirtyPiApprox = 1 / (30 * PiApprox);
inline constexpr long double OneOver336PiApprox = 1 / (336 * PiApprox);
inline constexpr long double FourPiApprox = 4 * PiApprox;       // 12.5663704
inline constexpr long double PiApproxOverThree = PiApprox / 3;  // 1.0471975333...
inline constexpr long double TwoPiApproxE_7 = 6.2831852e-7L;    // 2 PiApprox 10^-7
inline constexpr long double OneE_7 = 1e-7L;                    // 10^-7
inline constexpr long double FiveE_8 = 5e-8L;                   // 5 10^-8

// base^exponent as exp(exponent ln |base|): a negative base gives the power of its magnitude, with no sign,
// also for odd whole exponents; a zero base gives 1 for the exponent 0 and 0 for any other (a negative one
// included). It neither clears nor hides a pending fault: it throws FloatingPointError when the power
// overflows or a fault is already pending, so it must be called where only an overflow can be.
long double Pow(const long double& base, long double exponent);

// The four expansions: the self-inductance in henries of the winding `shape`, from its turn count, R1 + R2
// and its five ratios. Each clears the floating-point faults on entry and throws FloatingPointError with the
// first fault of its computation (a logarithm of zero or of a negative number, a division by zero, an
// overflow). Outside its range of shapes an expansion still gives a number, but a meaningless one.

// Long coil: first term in k and beta, correction in beta, k and delta (a series in delta^2 whose
// coefficients are series in k, with ln(4 / delta)).
long double LongCoilSeries(const CoilShape& shape);
// Short coil: first term a series in beta with ln(4 / beta), correction in beta, gamma and delta.
long double ShortCoilSeries(const CoilShape& shape);
// Disc: first term a series in delta with ln(4 / delta), correction in beta, gamma and delta.
long double DiscCoilSeries(const CoilShape& shape);
// Thick disc: first term an empirical fit in rho = R1 / R2 scaled by (1 + delta)^3 / delta^2, the disc's
// correction. ln(rho) needs R1 > 0: R1 = 0 is a division by zero.
long double ThickDiscCoilSeries(const CoilShape& shape);

}  // namespace kelvor
