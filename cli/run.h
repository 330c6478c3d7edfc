#pragma once
// kelvor-calc from its arguments to its output and exit status.

#include <atomic>
#include <ostream>
#include <span>
#include <string_view>

namespace kelvor::cli {

// Exit statuses.
inline constexpr int ExitCalculated = 0;        // a sweep too, whatever its rows say
inline constexpr int ExitBrokenRule = 1;        // the rule's message
inline constexpr int ExitBadText = 2;           // the conversion message and a full stop, or a usage error
inline constexpr int ExitFloatingPoint = 3;     // the fault's message and a full stop
inline constexpr int ExitNoFeasibleDesign = 4;  // the optimiser found none
inline constexpr int ExitStopped = 130;         // Ctrl+C: what was written stays whole

// Where the tool runs.
struct Session {
  bool errIsTerminal = false;               // a progress line is shown on `err` (unless --quiet)
  const std::atomic<bool>* stop = nullptr;  // becomes true on Ctrl+C
};

// Runs the tool on `arguments` (the program's name left out): --help anywhere prints the help and nothing
// else, and --version the version; otherwise all usage is checked, then the texts are read in the window's
// order, then the design is checked and calculated, the sweep run or the optimiser's search made. Results go
// to `out`, errors to `err` with the window's texts. Expects the calculation's floating-point mode on the
// calling thread.
int RunKelvorCalc(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
                  const Session& session = {});

}  // namespace kelvor::cli
