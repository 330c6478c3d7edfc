#pragma once
// The solenoid on its supply: its inductance, the current and power it draws, the force on the magnet, and
// the force per ampere and per watt.

#include "calc/coil_force.h"
#include "calc/drive_parameters.h"
#include "calc/extended.h"

namespace kelvor {

struct OperatingPointValues {
  long double L = 0;   // inductance of the differential solenoid, H
  long double I = 0;   // RMS current, A
  long double P = 0;   // power drawn, W
  long double F = 0;   // RMS force on the magnet, N
  long double K1 = 0;  // F / I, N/A
  long double K2 = 0;  // F / P, N/W
};

// The solenoid as a resistance R in series with an inductance L on a sinusoidal voltage U of frequency f
// (f = 0: direct voltage). L = 2 L(H) - L(2H + s) + 2 L(H + s) - L(s): the self-inductances of the two coils
// less twice their mutual inductance, which is written through coils spanning both coils and the gap, one
// coil and the gap, and the gap alone; it is subtracted because the coils are wound in opposite senses. Then
// X = 2 pi f L, Z = sqrt(R^2 + X^2), I = U / Z, P = I^2 R, F = the force of the coils' N turns at I, K1 = F /
// I and K2 = F / P. `N` and `R` are the winding figures of `p`. The force's sums come from `sums`
// (CoilForceSums when empty), at their place in the order. Throws FloatingPointError on the first fault.
OperatingPointValues OperatingPoint(const DriveParameters& p, long double N, long double R,
                                    const CoilSumsSource& sums = {});

}  // namespace kelvor
