#pragma once
// kelvor-calc --exact: the converged references beside the rules' results, as text. After the usual output,
// each of L, I, P, F, K1 and K2 once more as converged, with the relative difference of the rules' value from
// it; as CSV, the columns L_exact, L_diff, ..., K2_diff after the usual ones, in a sweep on every row.

#include <optional>
#include <string>
#include <string_view>

#include "calc/drive_parameters.h"
#include "cli/report.h"
#include "reference/exact_design.h"

namespace kelvor::cli {

// One line per result: "F converged: 0.01427784; the rules' value differs by +0.0015 %". Rounded notation
// gives the converged value to 7 significant digits (it is good to 1e-6) and the difference to 2; Full
// gives 21. Where the reference did not converge, or was stopped, one line that says so.
std::string PlainExactLines(const DriveResults& rules, const reference::DesignReference& exact,
                            Notation notation);

// ",L_exact,L_diff,...,K2_diff", and the matching cells: the converged value and (rules - exact) / exact, to
// 7 and 3 significant digits (Full: 21). Every cell is empty where there is no converged reference, and a
// difference where the exact value is 0 and the rules' is not.
std::string ExactHeaderCells();
std::string ExactCells(const DriveResults& rules, const std::optional<reference::DesignReference>& exact,
                       Notation notation);

// The usual output of one calculated design (`results`) with its reference added: the CSV header and line
// lengthened by the columns above, or the plain text followed by the lines above.
std::string WithExactResults(const std::string& usual, const DriveResults& results,
                             const reference::DesignReference& exact, bool csv, Notation notation);

// `line` with `cells` inserted before its final line break.
std::string BeforeLineEnd(std::string line, std::string_view cells);

}  // namespace kelvor::cli
