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

CoilSums CoilForceSums(const DriveParameters& p, const BothCoils& both) {
  ClearFaults();
  const detail::CoilGrid<detail::FlagsAtEnd> grid(p);
  // The grid's own faults, read before either coil clears this thread's flags.
  bool faulted = FaultRaised(grid.half);
  long double sums[2] = {0, 0};
  bool coilFaulted[2] = {false, false};
  both([&](int coil) {
    ClearFaults();
    sums[coil] = grid.Sum(coil);
    KeepInMemory(sums[coil]);
    coilFaulted[coil] = FaultRaised(sums[coil]);
  });
  if (!faulted && !coilFaulted[0] && !coilFaulted[1]) return {sums[0], sums[1]};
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
