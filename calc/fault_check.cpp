#include "calc/fault_check.h"

namespace kelvor {

const char* FaultMessage(FloatingPointFault fault) noexcept {
  switch (fault) {
    case FloatingPointFault::InvalidOperation:
      return "Invalid floating point operation";
    case FloatingPointFault::DivisionByZero:
      return "Floating point division by zero";
    case FloatingPointFault::Overflow:
      return "Floating point overflow";
  }
  return "Invalid floating point operation";
}

FloatingPointError::FloatingPointError(FloatingPointFault fault)
    : std::runtime_error(FaultMessage(fault)), fault_(fault) {}

void ThrowOnFault() {
  const int raised = std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
  if (raised == 0) return;
  if (raised & FE_OVERFLOW) throw FloatingPointError(FloatingPointFault::Overflow);
  if (raised & FE_DIVBYZERO) throw FloatingPointError(FloatingPointFault::DivisionByZero);
  throw FloatingPointError(FloatingPointFault::InvalidOperation);
}

unsigned short X87ControlWord() noexcept {
  unsigned short word = 0;
  asm volatile("fnstcw %0" : "=m"(word));
  return word;
}

void SetCalculationFloatingPointMode() noexcept {
  ClearFaults();
  const unsigned short word = CalculationControlWord;
  asm volatile("fldcw %0" : : "m"(word));
}

}  // namespace kelvor
