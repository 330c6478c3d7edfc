#include "calc/drive_calculation.h"

#include "calc/winding_figures.h"

namespace kelvor {

DriveResults CalculateDrive(const DriveParameters& p) {
  const WindingFigureValues winding = WindingFigures(p);
  DriveResults results;
  results.N = winding.N;
  results.R = winding.R;
  return results;
}

}  // namespace kelvor
