// kelvor-calc: the window's calculation from the command line, one design or a sweep of one input.

#include <iostream>
#include <string_view>
#include <vector>

#include "calc/fault_check.h"
#include "cli/run.h"

int main(int argc, char* argv[]) {
  kelvor::SetCalculationFloatingPointMode();
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const int status = kelvor::cli::RunKelvorCalc(arguments, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
