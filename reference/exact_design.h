#pragma once
// The converged operating point of a design: L, I, P, F, K1 and K2 from the exact inductance and force, with
// the rules' N and R (which are exact already) and the exact pi.

#include "calc/drive_parameters.h"
#include "calc/operating_point.h"
#include "reference/exact_force.h"

namespace kelvor::reference {

struct DesignReference {
  OperatingPointValues values;       // L, I, P, F, K1, K2
  long double selfInductance = 0;    // of one coil, H
  long double mutualInductance = 0;  // of the two coils wound in one sense, H
  bool converged = false;            // every quadrature met its tolerance
};

// The operating point of `p` (which has passed ValidateParameters) with the winding figures N and R, as
// calc/operating_point.h computes it but from converged references: X = 2 pi f L, Z = sqrt(R^2 + X^2), I = U
// / Z, P = I^2 R, F the force of N turns per coil at I, K1 = F / I, K2 = F / P.
DesignReference ExactOperatingPoint(const DriveParameters& p, long double N, long double R,
                                    long double tolerance = ReferenceTolerance);

// The relative difference (rules - exact) / exact; 0 when both are 0, NaN when only the exact value is.
long double RelativeDifference(long double rules, long double exact);

}  // namespace kelvor::reference
