#pragma once
// kelvor-calc from its arguments to its output and exit status.

#include <optional>
#include <span>
#include <string_view>

#include "cli/options.h"
#include "cli/output.h"
#include "design/evaluate_design.h"
#include "design/rules_accuracy.h"

namespace kelvor::cli {

// Exit statuses.
inline constexpr int ExitCalculated = 0;        // a sweep too, whatever its rows say
inline constexpr int ExitBrokenRule = 1;        // the rule's message
inline constexpr int ExitBadText = 2;           // the conversion message and a full stop, or a usage error
inline constexpr int ExitFloatingPoint = 3;     // the fault's message and a full stop
inline constexpr int ExitNoFeasibleDesign = 4;  // the optimiser found none
inline constexpr int ExitWriteFailed = 5;       // standard output could not be written: nothing more is
inline constexpr int ExitInternalError = 6;     // kelvor-calc could not go on: out of memory, say
inline constexpr int ExitMotionFailed = 7;  // the motion could not be followed: the solver, a force constant
inline constexpr int ExitStopped = 130;     // Ctrl+C or SIGTERM: what was written stays whole

// The status of a design the rules did not calculate, its message on standard error with the window's text
// (1 a broken rule, 3 a floating-point fault); nothing for a design they calculated.
std::optional<int> NotCalculated(const DesignOutcome& outcome, Output& output);

// Where the rules' L or F of a design may be off by more than 1 % (`warning`), says so on standard error, but
// with --quiet; never on standard output, never in the exit status.
void WarnIfOff(const AccuracyWarning& warning, const CommandLine& commandLine, Output& output);

// Runs the tool on `arguments` (the program's name left out): --help anywhere but as an option's value prints
// the help and nothing else, and --version the version; otherwise all usage is checked, then the texts are
// read in the window's order, then the design is checked and calculated, set in motion, the sweep run or the
// optimiser's search made. Everything is written through `output`, results to standard output and errors to
// standard error with the window's texts, and standard output is closed at the end. Expects the calculation's
// floating-point mode on the calling thread.
int RunKelvorCalc(std::span<const std::string_view> arguments, Output& output);

}  // namespace kelvor::cli
