#pragma once
// The exact references beside the rules' results, as data: which results have a converged reference, and a
// design's reference computed until a stop is requested.

#include <array>
#include <optional>
#include <string_view>

#include "calc/drive_parameters.h"
#include "calc/operating_point.h"
#include "design/evaluate_design.h"
#include "reference/exact_design.h"
#include "study/control.h"

namespace kelvor::study {

// A result that has a converged reference: its name, the rules' value and the reference's.
struct ExactResult {
  std::string_view name;
  long double DriveResults::*rules;
  long double OperatingPointValues::*exact;
};

// The six of the operating point, in the order of the results.
inline constexpr std::array<ExactResult, 6> ExactResults = {{
    {"L", &DriveResults::L, &OperatingPointValues::L},
    {"I", &DriveResults::I, &OperatingPointValues::I},
    {"P", &DriveResults::P, &OperatingPointValues::P},
    {"F", &DriveResults::F, &OperatingPointValues::F},
    {"K1", &DriveResults::K1, &OperatingPointValues::K1},
    {"K2", &DriveResults::K2, &OperatingPointValues::K2},
}};

// The reference of a design the rules calculated (with their N and R, which are exact already), within the
// references' work budget and until `stop` is requested, converged or not (`stopped` when the stop ended it);
// nothing when the rules did not calculate it.
std::optional<reference::DesignReference> ExactReference(const DriveParameters& p,
                                                         const DesignOutcome& outcome,
                                                         const StopToken& stop = {});

}  // namespace kelvor::study
