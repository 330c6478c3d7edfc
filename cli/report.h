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
  Full,     // 21 significant digits, which read back to the same extended value: 1.90985934968143227719e+03
};

// `value` as std::to_chars writes it in `format` with `precision`: locale-free.
std::string ToChars(long double value, std::chars_format format, int precision);

// Whether ParseNumber(text, '.') reads `text` to exactly `value`, the sign of zero too (a text past the
// largest extended value reads to no finite value).
bool ReadsBackTo(const std::string& text, long double value);

// One result in `notation`.
std::string ResultText(long double value, Notation notation);

// The shortest text that ParseNumber(text, '.') reads back to exactly `value`, the same sign of zero too:
// -0.004, 0.001, 0, 5e-05. ParseNumber is not a correctly rounded reader. When no nearest decimal of up to 21
// digits reads back, a decimal a few units away often does (-2.2999999999999999998e-03), and the shortest
// such is taken, which for a few values in a hundred has more than 21 digits (1.48099999999999999979000e+01);
// for a value that ParseNumber gives for no text of up to 38 digits, the Full text, which it reads to within
// a few units in the last place.
std::string ShortestText(long double value);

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
std::string SweepRow(std::span<const long double> point, const DesignOutcome& outcome, Notation notation);

}  // namespace kelvor::cli
