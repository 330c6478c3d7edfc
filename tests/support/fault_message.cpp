#include "tests/support/fault_message.h"

#include "calc/fault_check.h"

namespace kelvor::test {

std::string FaultMessageOf(const std::function<void()>& calculation) {
  try {
    calculation();
  } catch (const FloatingPointError& error) {
    return error.what();
  }
  return "no fault";
}

std::optional<FloatingPointFault> FaultOf(const std::function<void()>& calculation) {
  try {
    calculation();
  } catch (const FloatingPointError& error) {
    return error.fault();
  }
  return std::nullopt;
}

}  // namespace kelvor::test
