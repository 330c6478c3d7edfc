#pragma once
// kelvor-calc's output: the results as the window labels them, as CSV, and the rows of a sweep.

#include <charconv>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/drive_parameters.h"
#include "design/evaluate_design.h"
#include "study/sweep.h"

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
// The same with the point's cells made already ("V1,V2,...", as PointCells makes them).
std::string SweepRowText(std::string pointCells, const DesignOutcome& outcome, Notation notation);

// The cells of the points of a grid: each swept input's ShortestText as a CSV cell, joined by commas. A grid
// repeats each value of its axes many times, so the cells of an axis are made once for a run of `rows`
// points when it has at most a sixteenth as many values (and at most MostMadeOnce), and for each point
// otherwise: the same text either way.
class PointCells {
 public:
  static constexpr std::size_t MostMadeOnce = 65536;

  PointCells(std::span<const study::SweepAxis> axes, std::uint64_t rows);

  // The cells of point `index` of the grid, whose values are `point` (study::GridPoint(axes, index)).
  std::string Of(std::uint64_t index, std::span<const long double> point) const;

 private:
  struct Axis {
    std::uint64_t stride = 1;        // the points between two values of the axis
    std::uint64_t count = 1;         // its values
    std::vector<std::string> cells;  // each value's cell, or none: made for each point
  };
  std::vector<Axis> axes_;
};

}  // namespace kelvor::cli
