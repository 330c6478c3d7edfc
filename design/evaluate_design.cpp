#include "design/evaluate_design.h"

#include "calc/drive_calculation.h"

namespace kelvor {

DesignOutcome EvaluateDesign(const DriveParameters& p, const std::function<void()>& beforeCalculation,
                             const CoilSumsSource& sums) {
  DesignOutcome outcome;
  if (const auto brokenRule = ValidateParameters(p)) {
    outcome.kind = DesignOutcome::Kind::BrokenRule;
    outcome.message = *brokenRule;
    return outcome;
  }
  if (beforeCalculation) beforeCalculation();
  try {
    outcome.results = CalculateDrive(p, sums);
  } catch (const FloatingPointError& error) {
    outcome.kind = DesignOutcome::Kind::FloatingPointFault;
    outcome.fault = error.fault();
    outcome.message = FaultMessage(error.fault());
  }
  return outcome;
}

}  // namespace kelvor
