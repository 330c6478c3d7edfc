#include "cli/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/numeric_text.h"
#include "study/sweep.h"
#include "tests/support/extended_compare.h"

namespace kelvor::cli {
namespace {

long double Read(const char* text) {
  return ParseNumber(text, '.');
}

TEST(ResultText, FullReadsBackToTheSameExtendedValue) {
  SetCalculationFloatingPointMode();
  const DriveResults r = CalculateDrive(DefaultDesign());
  EXPECT_EQ(ResultText(r.N, Notation::Full), "1.90985934968143227719e+03");
  EXPECT_EQ(ResultText(r.R, Notation::Full), "3.82735813676159028318e+02");
  EXPECT_EQ(ResultText(r.N, Notation::Rounded), "1910");
  for (long double value : {r.N, r.R, r.L, r.I, r.P, r.F, r.K1, r.K2, -r.F, 0x1p-16440L}) {
    const std::string text = ResultText(value, Notation::Full);
    EXPECT_TRUE(test::SameBits(std::strtold(text.c_str(), nullptr), value)) << text;  // the C locale's reader
  }
}

TEST(CsvCell, QuotesOnlyWhatNeedsIt) {
  const std::pair<const char*, const char*> rows[] = {
      {"Floating point overflow", "Floating point overflow"},
      {"Введите R1 > 0.5D2", "Введите R1 > 0.5D2"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"", ""},
  };
  for (const auto& [text, cell] : rows) EXPECT_EQ(CsvCell(text), cell) << text;
}

// An axis's cells made once for a run are the cells made for each point: every point of a grid of lists,
// equal steps and equal ratios (the first axis slowest), whether its axes are made once (a run of many
// points) or for each point (a run of few).
TEST(PointCells, MadeOnceOrForEachPointTheyAreThePointsShortestTexts) {
  const std::vector<study::SweepAxis> axes = {
      {&DriveParameters::U, "U", study::Spacing::List, 0, 0, 3, {24, Read("-0.5"), Read("1e2470")}},
      {&DriveParameters::D, "D", study::Spacing::Log, Read("2e-5"), Read("1e-3"), 4, {}},
      {&DriveParameters::dz, "dz", study::Spacing::Linear, Read("-0.003"), Read("0.003"), 7, {}},
  };
  const std::uint64_t total = study::GridSize(axes);
  for (const std::uint64_t rows : {total * 16, total, std::uint64_t{1}}) {
    const PointCells cells(axes, rows);
    for (std::uint64_t index = 0; index < total; ++index) {
      const std::vector<long double> point = study::GridPoint(axes, index);
      std::string expected;
      for (long double value : point)
        expected.append(expected.empty() ? "" : ",").append(ShortestText(value));
      ASSERT_EQ(cells.Of(index, point), expected) << "point " << index << " of a run of " << rows;
    }
  }
}

TEST(Reports, SweepRowsHaveEightCellsEmptyWhenAPointStopped) {
  SetCalculationFloatingPointMode();
  DesignOutcome stopped;
  stopped.kind = DesignOutcome::Kind::BrokenRule;
  stopped.message = "Введите Lambda < 1";
  const std::string_view names[] = {"Lambda", "D"};
  EXPECT_EQ(SweepHeader(std::span(names, 1)), "Lambda,N,R,L,I,P,F,K1,K2,status\n");
  EXPECT_EQ(SweepHeader(names), "Lambda,D,N,R,L,I,P,F,K1,K2,status\n");
  const long double point[] = {1, Read("0.00005")};
  EXPECT_EQ(SweepRowText(std::span(point, 1), stopped, Notation::Full), "1,,,,,,,,,Введите Lambda < 1\n");
  EXPECT_EQ(SweepRowText(point, stopped, Notation::Full), "1,5e-05,,,,,,,,,Введите Lambda < 1\n");

  DesignOutcome calculated;
  calculated.results = CalculateDrive(DefaultDesign());
  const long double zero[] = {0};
  EXPECT_EQ(SweepRowText(zero, calculated, Notation::Rounded),
            "0,1910,382.7,0.05518,0.002613,0.002613,0.01428,5.465,5.465,ok\n");
}

}  // namespace
}  // namespace kelvor::cli
