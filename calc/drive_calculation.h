#pragma once
// The whole calculation of one design: from a parameter record that has passed ValidateParameters to the
// results.

#include "calc/coil_force.h"
#include "calc/drive_parameters.h"

namespace kelvor {

// Computes the eight results: the winding figures N and R, then the operating point. Throws
// FloatingPointError with the first fault's message when the arithmetic faults (a wire diameter of 0, for
// example, divides by zero); no infinity or NaN is ever returned. The force's sums come from `sums`
// (CoilForceSums when empty).
DriveResults CalculateDrive(const DriveParameters& p, const CoilSumsSource& sums = {});

}  // namespace kelvor
