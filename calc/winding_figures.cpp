#include "calc/winding_figures.h"

#include "calc/fault_check.h"

namespace kelvor {

WindingFigureValues WindingFigures(const DriveParameters& p) {
  // Each formula is one checked step. Within one of them every fault but an overflow can only come from an
  // earlier overflow or from the final division, so ThrowOnFault's precedence names the first fault.
  ClearFaults();
  WindingFigureValues w;
  w.N = Checked(((4 * p.H) * (p.R2 - p.R1)) * p.Lambda / ((PiApprox * p.D) * p.D));
  w.R = Checked(((p.R2 * p.R2 - p.R1 * p.R1) * ((WireResistanceFactor * p.Lambda) * p.H)) * 2 /
                ((((PiApprox * p.D) * p.D) * p.D) * p.D));
  return w;
}

}  // namespace kelvor
