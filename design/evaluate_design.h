#pragma once
// Rules, then calculation: what becomes of one design. The window's Calculate, kelvor-calc, the tests and the
// benchmarks all evaluate a design through this one function.

#include <functional>
#include <string_view>

#include "calc/coil_force.h"
#include "calc/drive_parameters.h"
#include "calc/fault_check.h"

namespace kelvor {

// What became of one design: its results, or the rule or the floating-point fault that stopped it.
struct DesignOutcome {
  enum class Kind { Calculated, BrokenRule, FloatingPointFault };
  Kind kind = Kind::Calculated;
  DriveResults results;      // when calculated
  std::string_view message;  // otherwise: the rule's or the fault's message
  FloatingPointFault fault = FloatingPointFault::InvalidOperation;  // when a fault stopped it
};

// Checks the rules in their fixed order; when every one holds, calls `beforeCalculation` (the window shows
// "Ждите ..." there) and calculates, with the force's sums from `sums` (CoilForceSums when empty; a study
// may give sums it keeps). A broken rule or a fault is an outcome, never an exception. Needs the
// calculation's floating-point mode on the calling thread (SetCalculationFloatingPointMode).
DesignOutcome EvaluateDesign(const DriveParameters& p, const std::function<void()>& beforeCalculation = {},
                             const CoilSumsSource& sums = {});

}  // namespace kelvor
