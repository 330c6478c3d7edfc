#include "cli/report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "calc/drive_calculation.h"
#include "calc/fault_check.h"
#include "cli/sweep.h"
#include "design/default_design.h"
#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor::cli {
namespace {

long double Read(const char* text) {
  return ParseNumber(text, '.');
}

TEST(ShortestText, IsTheShortestTextThatReadsBackExactly) {
  const struct {
    long double value;
    const char* text;
  } rows[] = {
      {Read("-0.004"), "-0.004"},
      {Read("0.001"), "0.001"},
      {0.0L, "0"},
      {-0.0L, "-0"},  // a negative zero keeps its sign
      {Read("12.5"), "12.5"},
      {Read("0.00005"), "5e-05"},
      {Read("1E300"), "1e+300"},
      {Read("10"), "10"},  // a whole number is written out where that is shorter
      {Read("-1500"), "-1500"},
      {Read("1E20"), "1e+20"},
      // The fifth of nine points from -0.004 to 0.004 is a little above 0.001.
      {Read("-0.004") + (Read("0.004") - Read("-0.004")) * 5 / 8, "0.0010000000000000000001"},
      // No nearest decimal reads back to this point of a sweep, but a neighbour of 20 digits does.
      {Read("-0.006") + (Read("0.006") - Read("-0.006")) * 37 / 120, "-2.2999999999999999998e-03"},
      // A value ParseNumber gives for no text at all: 21 significant digits, its nearest decimal.
      {0xd.e3fb8d3d1c64c05p-7L, "1.08519977535453858475e-01"},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(ShortestText(row.value), row.text) << test::Show(row.value);
  }
}

// The promise of the first column: the text reads back to the point bit for bit, and it is no longer than the
// 21-digit text whenever that one reads back too. ParseNumber is not correctly rounded, so for a few values
// the shortest text that reads back is longer, and for a very few none of up to 38 digits does: then the
// 21-digit text stands.
::testing::AssertionResult ReadsBackNoLonger(long double point) {
  const std::string text = ShortestText(point);
  const std::string full = ResultText(point, Notation::Full);
  const bool fullReadsBack = test::SameBits(ParseNumber(full, '.'), point);
  if (text == full && !fullReadsBack) return ::testing::AssertionSuccess();
  ::testing::AssertionResult same = test::SameBits(ParseNumber(text, '.'), point);
  if (!same) return same << " read from " << text;
  if (fullReadsBack && text.size() > full.size()) {
    return ::testing::AssertionFailure() << text << " is longer than " << full << ", which reads back";
  }
  return ::testing::AssertionSuccess();
}

TEST(ShortestText, EveryPointOfASweepReadsBack) {
  const struct {
    const char* from;
    const char* to;
    std::size_t count;
  } sweeps[] = {
      {"-0.006", "0.006", 121},   // the stroke of the default design
      {"10", "20", 1001},         // every exponent positive
      {"-3E4", "5E6", 257},       // both signs, values of many decades
      {"1E-4900", "1E4900", 99},  // near both ends of the range
      {"7E4900", "-7E4900", 41},  // downwards, through zero
  };
  for (const auto& sweep : sweeps) {
    for (std::size_t i = 0; i < sweep.count; ++i) {
      const long double point = LinearPoint(Read(sweep.from), Read(sweep.to), i, sweep.count);
      EXPECT_TRUE(ReadsBackNoLonger(point)) << sweep.from << ":" << sweep.to << ":" << sweep.count;
      EXPECT_TRUE(test::SameBits(ParseNumber(ShortestText(point), '.'), point)) << ShortestText(point);
    }
  }
}

TEST(ShortestText, ValuesAcrossTheWholeRangeReadBack) {
  // Random 64-bit significands at binary exponents from about 1e-4900 to 1e4900, both signs. No text of up
  // to 38 digits reads back to about one value in a thousand of these; a search in the wrong decade misses
  // them all.
  std::mt19937_64 random(20261215);
  int values = 0, readBack = 0;
  for (int binaryExponent = -16270; binaryExponent <= 16270; binaryExponent += 101) {
    const long double significand = static_cast<long double>(random() | (1ULL << 63)) * 0x1p-64L;
    for (const long double value :
         {std::ldexp(significand, binaryExponent), -std::ldexp(significand, binaryExponent)}) {
      EXPECT_TRUE(ReadsBackNoLonger(value));
      ++values;
      readBack += test::SameBits(ParseNumber(ShortestText(value), '.'), value) ? 1 : 0;
    }
  }
  EXPECT_GE(readBack, values - values / 100) << "of " << values;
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

TEST(Reports, SweepRowsHaveEightCellsEmptyWhenAPointStopped) {
  SetCalculationFloatingPointMode();
  DesignOutcome stopped;
  stopped.kind = DesignOutcome::Kind::BrokenRule;
  stopped.message = "Введите Lambda < 1";
  const std::string_view names[] = {"Lambda", "D"};
  EXPECT_EQ(SweepHeader(std::span(names, 1)), "Lambda,N,R,L,I,P,F,K1,K2,status\n");
  EXPECT_EQ(SweepHeader(names), "Lambda,D,N,R,L,I,P,F,K1,K2,status\n");
  const long double point[] = {1, Read("0.00005")};
  EXPECT_EQ(SweepRow(std::span(point, 1), stopped, Notation::Full), "1,,,,,,,,,Введите Lambda < 1\n");
  EXPECT_EQ(SweepRow(point, stopped, Notation::Full), "1,5e-05,,,,,,,,,Введите Lambda < 1\n");

  DesignOutcome calculated;
  calculated.results = CalculateDrive(DefaultDesign());
  const long double zero[] = {0};
  EXPECT_EQ(SweepRow(zero, calculated, Notation::Rounded),
            "0,1910,382.7,0.05518,0.002613,0.002613,0.01428,5.465,5.465,ok\n");
}

}  // namespace
}  // namespace kelvor::cli
