#pragma once
// kelvor-calc from its arguments to its output and exit status.

#include <span>
#include <string_view>

#include "cli/output.h"

namespace kelvor::cli {

// Exit statuses.
inline constexpr int ExitCalculated = 0;        // a sweep too, whatever its rows say
inline constexpr int ExitBrokenRule = 1;        // the rule's message
inline constexpr int ExitBadText = 2;           // the conversion message and a full stop, or a usage error
inline constexpr int ExitFloatingPoint = 3;     // the fault's message and a full stop
inline constexpr int ExitNoFeasibleDesign = 4;  // the optimiser found none
inline constexpr int ExitWriteFailed = 5;       // standard output could not be written: nothing more is
inline constexpr int ExitInternalError = 6;     // kelvor-calc could not go on: out of memory, say
inline constexpr int ExitStopped = 130;         // Ctrl+C or SIGTERM: what was written stays whole

// Runs the tool on `arguments` (the program's name left out): --help anywhere but as an option's value prints
// the help and nothing else, and --version the version; otherwise all usage is checked, then the texts are
// read in the window's order, then the design is checked and calculated, the sweep run or the optimiser's
// search made. Everything is written through `output`, results to standard output and errors to standard
// error with the window's texts, and standard output is closed at the end. Expects the calculation's
// floating-point mode on the calling thread.
int RunKelvorCalc(std::span<const std::string_view> arguments, Output& output);

}  // namespace kelvor::cli
