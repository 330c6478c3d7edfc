#include "study/exact_results.h"

namespace kelvor::study {

std::optional<reference::DesignReference> ExactReference(const DriveParameters& p,
                                                         const DesignOutcome& outcome, const StopToken&) {
  if (outcome.kind != DesignOutcome::Kind::Calculated) return std::nullopt;
  return reference::ExactOperatingPoint(p, outcome.results.N, outcome.results.R);
}

}  // namespace kelvor::study
