#include "study/warnings.h"

namespace kelvor::study {

std::string MayBeOffText(const AccuracyWarning& warning) {
  const std::string which = warning.inductance && warning.force ? "L and F" : warning.inductance ? "L" : "F";
  return "the rules' " + which + " may be off by more than 1 % for this design";
}

std::string CountOffText(std::uint64_t mayBeOff, std::uint64_t of, std::string_view what) {
  return std::to_string(mayBeOff) + " of " + std::to_string(of) + " " + std::string(what) +
         " lie where the rules' L or F may be off by more than 1 %";
}

}  // namespace kelvor::study
