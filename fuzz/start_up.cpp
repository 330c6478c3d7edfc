// Every fuzz target starts as the program does: in the calculation's floating-point mode.

#include "calc/fault_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kelvor::SetCalculationFloatingPointMode();
  return 0;
}
