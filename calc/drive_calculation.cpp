#include "calc/drive_calculation.h"

#include "calc/operating_point.h"
#include "calc/winding_figures.h"

namespace kelvor {

DriveResults CalculateDrive(const DriveParameters& p, const CoilSumsSource& sums) {
  const WindingFigureValues winding = WindingFigures(p);
  const OperatingPointValues operating = OperatingPoint(p, winding.N, winding.R, sums);
  return {winding.N,   winding.R,   operating.L,  operating.I,
          operating.P, operating.F, operating.K1, operating.K2};
}

}  // namespace kelvor
