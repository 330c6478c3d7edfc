#include "calc/coil_force.h"

#include "calc/detail/kernels.h"
#include "calc/fault_check.h"

namespace kelvor {

long double CoilForce(const DriveParameters& p, long double turns, long double current) {
  return ForceFromSums(p, CoilForceSums(p), turns, current);
}

CoilSums CoilForceSums(const DriveParameters& p) {
  ClearFaults();
  CoilSums sums = detail::SumsOf<detail::FlagsAtEnd>(p);
  KeepInMemory(sums);
  if (!FaultRaised(sums.first)) return sums;
  ClearFaults();
  return detail::SumsOf<detail::EveryStep>(p);
}

long double ForceFromSums(const DriveParameters& p, const CoilSums& sums, long double turns,
                          long double current) {
  ClearFaultsBefore(turns, current);
  const long double force = detail::ForceOfSums<detail::FlagsAtEnd>(p, sums, turns, current);
  if (!FaultRaised(force)) return force;
  ClearFaultsBefore(turns, current);
  return detail::ForceOfSums<detail::EveryStep>(p, sums, turns, current);
}

}  // namespace kelvor
