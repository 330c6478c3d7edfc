#pragma once
// kelvor-calc's output: the results as the window labels them, as CSV, and the rows of a sweep.

#include <charconv>
#include <span>
#include <string>
#include <string_view>

#include "calc/drive_parameters.h"
#include "design/evaluate_design.h"

namespace kelvor::cli {

enum class Notation {
  Rounded,  // FormatResult's four significant digits, with the full stop: 1910
  Full,     // 21 significant digits: 1.90985934968143227719e+03. A correctly rounded reader (std::from_chars,
            // strtold) reads them back to the same extended value; ParseNumber, which is not one, to within a
            // few units in the last place (ShortestText gives a text it reads back exactly).
};

// One result in `notation`.
std::string ResultText(long double value, Notation notation);

// A CSV field: as it is, or in double quotes with its quotes doubled when it holds a comma, a quote or a line
// break.
std::string CsvCell(std::string_view text);

// The eight results, one a line, each with the window's label: "Число витков (на одну катушку): 1910".
std::string PlainResults(const DriveResults& results, Notation notation);

// "N,R,L,I,P,F,K1,K2" and one line of the eight results.
std::string CsvResults(const DriveResults& results, Notation notation);

// "NAME1,NAME2,...,N,R,L,I,P,F,K1,K2,status" for the swept inputs `names`, then one line per point: each
// swept input's ShortestText, the eight results (empty when there are none) and "ok" or the message of the
// rule or fault that stopped the point.
std::string SweepHeader(std::span<const std::string_view> names);
std::string SweepRowText(std::span<const long double> point, const DesignOutcome& outcome, Notation notation);

}  // namespace kelvor::cli
