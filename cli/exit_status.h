#pragma once
// kelvor-calc's exit statuses: one table that the program returns from, --help lists and the tests and the
// manual page's test read. A status never claims more than the program established.

#include <array>
#include <cstddef>
#include <string_view>

namespace kelvor::cli {

struct ExitStatusRow {
  int code;
  std::string_view name;     // what the code means, in a word
  std::string_view meaning;  // as --help and the manual page say it
};

inline constexpr std::array<ExitStatusRow, 9> ExitStatuses = {{
    {0, "calculated", "calculated; a sweep also when some of its points were not"},
    {1, "broken-rule", "a broken rule; its message goes to standard error"},
    {2, "bad-request",
     "a text that is not a number or ends in a unit of another kind, a motion input that breaks its rule, "
     "a waveform or design file that cannot be used, or a usage error; nothing is computed"},
    {3, "floating-point-fault",
     "a floating-point fault: an invalid operation, a division by zero or an overflow"},
    {4, "no-feasible-design", "the search found no feasible design"},
    {5, "write-failed",
     "the output or the --save file could not be written (a full disk, or a reader gone while SIGPIPE is "
     "ignored): kelvor-calc "
     "stops at the first failed write, cuts a regular file back to its last whole line and says why on "
     "standard error; a reader that goes away (kelvor-calc ... | head -1) ends kelvor-calc by SIGPIPE, "
     "quietly, as it ends other Unix tools"},
    {6, "internal-error",
     "an error inside kelvor-calc, such as running out of memory; its message goes to "
     "standard error"},
    {7, "motion-failed",
     "the motion could not be followed: the solver could not hold its tolerance or spent its work budget, a "
     "figure came to no finite number, or a force constant of the table faulted or did not converge"},
    {130, "stopped",
     "stopped by Ctrl+C or SIGTERM, within about half a second, also while a reference is computed or the "
     "output waits on a reader that does not read: the rows written so far are whole, and a single design "
     "writes nothing"},
}};

// The code of the status called `name`; the build fails for a name the table lacks.
consteval int ExitCode(std::string_view name) {
  for (const ExitStatusRow& row : ExitStatuses) {
    if (row.name == name) return row.code;
  }
  throw "no such exit status";
}

inline constexpr int ExitCalculated = ExitCode("calculated");   // a sweep too, whatever its rows say
inline constexpr int ExitBrokenRule = ExitCode("broken-rule");  // the rule's message
inline constexpr int ExitBadText = ExitCode("bad-request");     // a bad text, input or usage
inline constexpr int ExitFloatingPoint =
    ExitCode("floating-point-fault");  // the fault's message and a full stop
inline constexpr int ExitNoFeasibleDesign = ExitCode("no-feasible-design");
inline constexpr int ExitWriteFailed = ExitCode("write-failed");  // nothing more is written
inline constexpr int ExitInternalError = ExitCode("internal-error");
inline constexpr int ExitMotionFailed = ExitCode("motion-failed");
inline constexpr int ExitStopped = ExitCode("stopped");  // what was written stays whole

}  // namespace kelvor::cli
