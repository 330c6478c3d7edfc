#pragma once
// The two records of a calculation and the rules its inputs must satisfy.

#include <optional>
#include <string_view>

#include "calc/extended.h"

namespace kelvor {

// The thirteen design quantities, SI units. The magnet is an axially magnetised ring (D1 > 0) or cylinder
// (D1 = 0); the differential solenoid is two identical coils R1..R2 x H on one axis, a gap s apart, wound in
// opposite senses and connected in series.
struct DriveParameters {
  long double D1 = 0;      // bore diameter of the magnet, m (0: solid cylinder)
  long double D2 = 0;      // outer diameter of the magnet, m
  long double h = 0;       // height of the magnet, m
  long double Br = 0;      // remanent induction, T
  long double dz = 0;      // shift of the magnet's mid-plane from the solenoid's centre, towards coil 1, m
  long double R1 = 0;      // inner radius of the coils, m
  long double R2 = 0;      // outer radius of the coils, m
  long double H = 0;       // height of one coil, m
  long double s = 0;       // gap between the coils, m
  long double D = 0;       // wire diameter, m
  long double Lambda = 0;  // packing factor: the share of the winding cross-section filled by copper
  long double f = 0;       // supply frequency, Hz (0: direct voltage)
  long double U = 0;       // RMS supply voltage, V
};

// The eight results.
struct DriveResults {
  long double N = 0;   // turns of one coil (not rounded to whole turns)
  long double R = 0;   // resistance of the two coils in series, ohm
  long double L = 0;   // inductance of the differential solenoid, H
  long double I = 0;   // RMS current, A
  long double P = 0;   // power drawn, W
  long double F = 0;   // RMS force on the magnet, N
  long double K1 = 0;  // force per ampere, N/A
  long double K2 = 0;  // force per watt, N/W
};

// Checks the thirteen rules in their fixed order and returns the message of the first one broken, or nothing
// when all hold. A broken rule is an ordinary outcome, not an error. No rule limits dz, and the wire diameter
// has upper bounds only.
std::optional<std::string_view> ValidateParameters(const DriveParameters& p);

}  // namespace kelvor
