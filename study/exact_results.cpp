#include "study/exact_results.h"

namespace kelvor::study {

std::optional<reference::DesignReference> ExactReference(const DriveParameters& p,
                                                         const DesignOutcome& outcome,
                                                         const StopToken& stop) {
  if (outcome.kind != DesignOutcome::Kind::Calculated) return std::nullopt;
  reference::WorkLimit limit;
  limit.stop = stop.Flag();
  return reference::ExactOperatingPoint(p, outcome.results.N, outcome.results.R,
                                        reference::ReferenceTolerance, limit);
}

}  // namespace kelvor::study
