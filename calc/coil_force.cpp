#include "calc/coil_force.h"

#include "calc/detail/kernels.h"
#include "calc/fault_check.h"

namespace kelvor {

long double CoilForce(const DriveParameters& p, long double turns, long double current) {
  ClearFaultsBefore(turns, current);
  const long double force = detail::ForceOf<detail::FlagsAtEnd>(p, turns, current);
  if (!FaultRaised(force)) return force;
  ClearFaultsBefore(turns, current);
  return detail::ForceOf<detail::EveryStep>(p, turns, current);
}

}  // namespace kelvor
