#pragma once
// What the winding geometry alone gives: the turns of one coil and the resistance of the two coils in series.

#include "calc/drive_parameters.h"

namespace kelvor {

struct WindingFigureValues {
  long double N = 0;  // turns of one coil
  long double R = 0;  // resistance of the differential solenoid, ohm
};

// Resistivity of the copper wire, 1.67e-8 ohm m, times 16: the factor of R's formula.
inline constexpr long double WireResistanceFactor = 2.672e-7L;

// N = 4 H (R2 - R1) Lambda / (pi D^2): the winding cross-section times the packing factor over one wire's
// cross-section. R = 2 (R2^2 - R1^2) 2.672e-7 Lambda H / (pi D^4): N turns of mean length pi (R1 + R2) of
// that wire, per coil, and two coils in series. Reads H, R1, R2, D and Lambda only. Throws FloatingPointError
// on a fault (a wire diameter of 0 divides by zero).
WindingFigureValues WindingFigures(const DriveParameters& p);

}  // namespace kelvor
