#pragma once
// What a calculation that may fault ends with, for tests of the floating-point fault check.

#include <functional>
#include <optional>
#include <string>

#include "calc/fault_check.h"

namespace kelvor::test {

// Runs `calculation` and returns the message of the FloatingPointError it throws, or "no fault".
std::string FaultMessageOf(const std::function<void()>& calculation);

// Runs `calculation` and returns the fault of the FloatingPointError it throws, or nothing.
std::optional<FloatingPointFault> FaultOf(const std::function<void()>& calculation);

}  // namespace kelvor::test
