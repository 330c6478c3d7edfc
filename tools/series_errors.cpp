// kelvor-series-errors: writes design/series_error_table.h, the relative error of each of the rules' four
// self-inductance series against the converged reference at every node of its grid (design/series_error.h
// says where the nodes are). Run it again only when a series or the references change:
//   build/tools/kelvor-series-errors > design/series_error_table.h && clang-format -i
//   design/series_error_table.h
// It takes a few minutes on two cores.

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <iostream>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "calc/coil_inductance.h"
#include "calc/fault_check.h"
#include "design/series_error.h"
#include "reference/exact_inductance.h"

namespace {

using kelvor::CoilRegime;
using kelvor::SeriesErrorGrid;
using kelvor::SeriesErrorNodes;

struct Table {
  CoilRegime regime;
  std::string_view name;
  SeriesErrorGrid errors{};
};

// (series - exact) / exact at one node; NaN when the series faults there or the reference does not converge.
long double NodeError(CoilRegime regime, long double x, long double y) {
  const kelvor::WindingRatios ratios = kelvor::SeriesErrorNodeShape(regime, x, y);
  // The winding with R1 + R2 = 2; the ratios fix the relative error, not the size or the wire.
  const long double R1 = 1 - ratios.delta, R2 = 1 + ratios.delta, height = 2 * ratios.beta;
  try {
    const kelvor::CoilShape shape = kelvor::MakeCoilShape(R1, R2, height, 1e-3L, 0.5L);
    const long double series = kelvor::CoilSeries(regime, shape);
    const kelvor::reference::InductanceReference exact =
        kelvor::reference::ExactCoilInductance(R1, R2, height, shape.CoilTurns);
    if (!exact.converged) return std::numeric_limits<long double>::quiet_NaN();
    return (series - exact.value) / exact.value;
  } catch (const kelvor::FloatingPointError&) {
    return std::numeric_limits<long double>::quiet_NaN();
  }
}

std::string Text(long double value) {
  if (std::isnan(value)) return "NaN";
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 3).ptr;
  return std::string(text, end) + "L";
}

}  // namespace

int main() {
  std::array<Table, 4> tables = {{{CoilRegime::LongCoil, "LongCoilErrors"},
                                  {CoilRegime::ShortCoil, "ShortCoilErrors"},
                                  {CoilRegime::Disc, "DiscErrors"},
                                  {CoilRegime::ThickDisc, "ThickDiscErrors"}}};
  constexpr int last = SeriesErrorNodes - 1;
  constexpr int perTable = SeriesErrorNodes * SeriesErrorNodes;
  std::atomic<int> next{0};
  auto work = [&] {
    kelvor::SetCalculationFloatingPointMode();
    for (int n; (n = next++) < 4 * perTable;) {
      Table& table = tables[n / perTable];
      const int i = n % perTable / SeriesErrorNodes, j = n % SeriesErrorNodes;
      table.errors[i][j] =
          NodeError(table.regime, static_cast<long double>(i) / last, static_cast<long double>(j) / last);
    }
  };
  std::vector<std::thread> threads(std::max(1u, std::thread::hardware_concurrency()));
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();

  std::cout
      << "#pragma once\n"
         "// Written by kelvor-series-errors (tools/series_errors.cpp); do not edit. The relative error\n"
         "// (series - exact) / exact of each of the rules' self-inductance series at the nodes of its grid\n"
         "// (design/series_error.h), against ExactCoilInductance converged to 1e-8.\n\n"
         "#include \"design/series_error.h\"\n\nnamespace kelvor {\n";
  bool complete = true;
  for (const Table& table : tables) {
    std::cout << "\ninline constexpr SeriesErrorGrid " << table.name << " = {{\n";
    for (int i = 0; i <= last; ++i) {
      std::cout << "    {";
      for (int j = 0; j <= last; ++j) {
        complete = complete && !std::isnan(table.errors[i][j]);
        std::cout << Text(table.errors[i][j]) << (j < last ? ", " : "");
      }
      std::cout << "},\n";
    }
    std::cout << "}};\n";
  }
  std::cout << "\n}  // namespace kelvor\n";
  if (!complete) std::cerr << "kelvor-series-errors: some nodes have no value (NaN)\n";
  return complete ? 0 : 1;
}
