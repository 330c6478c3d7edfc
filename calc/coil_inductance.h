#pragma once
// The self-inductance of one multilayer winding of rectangular cross-section: its turn count from the wire
// and the packing factor, its shape ratios, and the series expansion whose range of shapes holds it.

#include "calc/inductance_series.h"

namespace kelvor {

// The four ranges of shapes, each with its own expansion.
enum class CoilRegime {
  LongCoil,   // beta >= 0.75: LongCoilSeries
  ShortCoil,  // beta < 0.75, gamma <= 1: ShortCoilSeries
  Disc,       // beta < 0.75, gamma > 1, delta <= 0.5: DiscCoilSeries
  ThickDisc,  // beta < 0.75, gamma > 1, delta > 0.5: ThickDiscCoilSeries
};

// The winding R1..R2 x height of wire of diameter D at packing factor Lambda: the turn count
// n = Lambda 4 (R2 - R1) height / (PiApprox D D), the winding's cross-section times the packing factor over
// one wire's cross-section (fractional turns kept), and all five ratios, each computed whatever the regime.
// Clears the floating-point faults on entry; throws FloatingPointError on the first fault (D = 0 divides by
// zero in n, height = 0 in gamma).
CoilShape MakeCoilShape(long double R1, long double R2, long double height, long double D,
                        long double Lambda);

// Tests beta >= 0.75, then gamma <= 1, then delta <= 0.5, exactly: a ratio on a threshold belongs to the
// regime tested first. Neighbouring regimes are not blended; at a boundary the value steps.
CoilRegime ChooseRegime(const CoilShape& shape);

// The value of the regime's expansion for `shape`, unchanged.
long double CoilSeries(CoilRegime regime, const CoilShape& shape);

// The self-inductance in henries of the winding: the expansion ChooseRegime picks for MakeCoilShape's shape.
// Expects R1 > 0, R2 > R1, D != 0 and height > 0, and checks none of it: D = 0 or height = 0 throws the
// division-by-zero FloatingPointError, a negative height (a short coil with beta < 0) the invalid operation
// of ln(4 / beta). No value is returned after a fault.
long double CoilInductance(long double R1, long double R2, long double height, long double D,
                           long double Lambda);

}  // namespace kelvor
