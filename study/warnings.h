#pragma once
// The warnings an outcome carries, in the words both front ends show; each front end adds how to get more
// (kelvor-calc's --exact, the module's kelvor.exact) and where to show them (standard error, Python's
// warnings).

#include <cstdint>
#include <string>
#include <string_view>

#include "design/rules_accuracy.h"

namespace kelvor::study {

// "the rules' L may be off by more than 1 % for this design" (L, F, or L and F as `warning` says).
std::string MayBeOffText(const AccuracyWarning& warning);

// "3 of 10 rows lie where the rules' L or F may be off by more than 1 %", `what` naming what was counted.
std::string CountOffText(std::uint64_t mayBeOff, std::uint64_t of, std::string_view what);

}  // namespace kelvor::study
