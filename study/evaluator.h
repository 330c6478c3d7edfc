#pragma once
// How a study evaluates one design: the rules, then the calculation.

#include <functional>

#include "calc/drive_parameters.h"
#include "design/evaluate_design.h"

namespace kelvor::study {

// A design's outcome. Empty means EvaluateDesign, the window's own; a study may put in another that gives the
// same outcome for the same design, bit for bit (one that reuses work between designs, say), callable from
// several threads at once.
using Evaluator = std::function<DesignOutcome(const DriveParameters&)>;

inline DesignOutcome Evaluate(const Evaluator& evaluator, const DriveParameters& p) {
  return evaluator ? evaluator(p) : EvaluateDesign(p);
}

}  // namespace kelvor::study
