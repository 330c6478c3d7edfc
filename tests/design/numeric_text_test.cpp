#include "design/numeric_text.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "tests/support/extended_compare.h"

namespace kelvor {
namespace {

using test::RelativelyNear;
using test::Show;

long double Read(const char* text) {
  return ParseNumber(text, '.');
}

std::string WithSeparator(std::string text, char separator) {
  for (char& c : text) {
    if (c == '.') c = separator;
  }
  return text;
}

// The four-digit format: both notations, the switch between them, carries across a power of ten, and signs.
TEST(FormatResult, WritesTheWorkedResultsWithEitherSeparator) {
  struct Row {
    long double value;
    const char* text;
  };
  const Row rows[] = {
      {0.0L, "0"},
      {-0.0L, "0"},
      {0.5L, "0.5"},
      {-2.5L, "-2.5"},
      {1000.0L, "1000"},
      {1200.0L, "1200"},
      {1234.5L, "1235"},
      {-1234.5L, "-1235"},
      {9999.4L, "9999"},
      {9999.5L, "1E4"},
      {10000.0L, "1E4"},
      {12345.6L, "1.235E4"},
      {99995.0L, "1E5"},
      {123456789.0L, "1.235E8"},
      {1e20L, "1E20"},
      {123.45L, "123.5"},
      {3.14159L, "3.142"},
      {0.1234567L, "0.1235"},
      {0.0001L, "0.0001"},
      {0.000123456L, "0.0001235"},
      {0.000099995L, "0.0001"},
      {0.00009999L, "9.999E-5"},
      {0.00001L, "1E-5"},
      {1e-7L, "1E-7"},
      {-1e-12L, "-1E-12"},
  };
  for (char separator : {'.', ','}) {
    for (const Row& row : rows) {
      EXPECT_EQ(FormatResult(row.value, separator), WithSeparator(row.text, separator))
          << Show(row.value) << " with separator " << separator;
    }
  }
}

TEST(FormatResult, WritesZeroForDenormalsAndTheLargestValuesInScientificNotation) {
  EXPECT_EQ(FormatResult(std::numeric_limits<long double>::denorm_min(), '.'), "0");
  EXPECT_EQ(FormatResult(-std::numeric_limits<long double>::min() / 2, '.'), "0");
  EXPECT_EQ(FormatResult(std::numeric_limits<long double>::min(), '.'), "3.362E-4932");
  EXPECT_EQ(FormatResult(std::numeric_limits<long double>::max(), '.'), "1.19E4932");
}

// One row of ParseNumber's cases: the value it gives, or nothing when the text is rejected.
struct ParseRow {
  const char* text;
  std::optional<long double> value;
};

TEST(ParseNumber, ReadsTheAcceptedSyntaxAndRejectsTheRest) {
  const ParseRow rows[] = {
      {"  0.5  ", 0.5L},
      {"\t0.5", 0.5L},
      {"0.5\r\n", 0.5L},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {".", 0.0L},
      {"5.", 5.0L},
      {"+.5", 0.5L},
      {".e5", 0.0L},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"e5", std::nullopt},
      {"E", std::nullopt},
      {"1,000", std::nullopt},
      {"2E", 2.0L},
      {"2e+", 2.0L},
      {"5 V", std::nullopt},
      {"--5", std::nullopt},
      {"1E2.5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1 000", std::nullopt},
      {"\xC2\xA0"
       "1",
       std::nullopt},
      {"1E5000", std::nullopt},
      {"1E-5000", std::nullopt},
      {"1E00005000", std::nullopt},
      {"1E4933", std::nullopt},
      {"0.004", 0.004L},
      {"-2.5e-3", -0.0025L},
      {"12345678901234567890", 1.2345678901234567890e19L},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(std::string("text: \"") + row.text + "\"");
    if (row.value) {
      EXPECT_EQ(ParseNumber(row.text, '.'), *row.value);
    } else {
      EXPECT_THROW((void)ParseNumber(row.text, '.'), ConversionError);
    }
  }
}

TEST(ParseNumber, ReachesTheEndsOfTheExtendedRange) {
  EXPECT_TRUE(RelativelyNear(ParseNumber("1E0500", '.'), 1e500L, 1e-18L));
  EXPECT_TRUE(RelativelyNear(ParseNumber("1E4931", '.'), 1e4931L, 1e-18L));
  EXPECT_TRUE(RelativelyNear(ParseNumber("1e-4931", '.'), 1e-4931L, 1e-18L));
  const long double denormal = ParseNumber("1E-4950", '.');
  EXPECT_GT(denormal, 0.0L);
  EXPECT_LT(denormal, std::numeric_limits<long double>::min());
  // Past the denormals the value underflows to zero, which is accepted.
  EXPECT_EQ(ParseNumber("1E-4999", '.'), 0.0L);
  // Digits beyond the exponent scale pull the value back into range.
  EXPECT_TRUE(RelativelyNear(ParseNumber("0.0001E4935", '.'), 1e4931L, 1e-18L));
}

TEST(ParseNumber, ScalesPast10To4096OnceAndRejectsAPowerBeyondTheRange) {
  // Fraction digits count towards the power: "0." and n zeros then "1" is 10^-(n+1) before the exponent.
  const std::string zeros(10000, '0');
  const struct {
    std::string text;
    std::optional<long double> value;
  } rows[] = {
      {"0.00001e-4095", 1e-4100L},  // 10^4096 once, then 10^4
      {"0." + zeros.substr(0, 4999) + "1e4999", 0.1L},
      {"0." + zeros.substr(0, 5000) + "1e-4999", std::nullopt},  // 10^4096, then 10^5904 overflows
      {"0." + zeros, std::nullopt},          // a zero too: 10^4096, then 10^5904 overflows
      {"0." + zeros.substr(0, 9000), 0.0L},  // 10^4096, then 10^4904: in range
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 20) + "... of " + std::to_string(row.text.size()) + " characters");
    if (row.value) {
      EXPECT_TRUE(RelativelyNear(ParseNumber(row.text, '.'), *row.value, 1e-18L));
    } else {
      EXPECT_THROW((void)ParseNumber(row.text, '.'), ConversionError);
    }
  }
}

TEST(ParseNumber, ScalesByTheNearestExtendedPowersOfTen) {
  // 1E(8 * 2^k) is exactly one table entry, which must be the extended value nearest to it.
  for (int k = 0; k <= 9; ++k) {
    const std::string text = "1e" + std::to_string(8 << k);
    long double nearest = 0;
    std::from_chars(text.data(), text.data() + text.size(), nearest);
    EXPECT_EQ(ParseNumber(text, '.'), nearest) << text;
  }
}

TEST(ParseNumber, KeepsTheSignOfZero) {
  const long double negativeZero = ParseNumber("-0", '.');
  EXPECT_EQ(negativeZero, 0.0L);
  EXPECT_TRUE(std::signbit(negativeZero));
  EXPECT_EQ(FormatResult(negativeZero, '.'), "0");
}

TEST(ParseNumber, QuotesTheTrimmedTextInItsMessage) {
  using namespace std::string_view_literals;
  const struct {
    std::string_view text;
    const char* message;
  } rows[] = {
      {"1,5", "'1,5' is not a valid floating point value"},
      {"  abc\t", "'abc' is not a valid floating point value"},
      {"", "'' is not a valid floating point value"},
      {" \t ", "'' is not a valid floating point value"},
      {" 5 В ", "'5 В' is not a valid floating point value"},
      // A NUL inside the text is shown as \0, so what() holds the whole message; NULs at the ends are
      // trimmed.
      {"0.004\0x"sv, "'0.004\\0x' is not a valid floating point value"},
      {"\0a\0\0b\0"sv, "'a\\0\\0b' is not a valid floating point value"},
  };
  for (const auto& row : rows) {
    try {
      (void)ParseNumber(row.text, '.');
      ADD_FAILURE() << "accepted \"" << row.text << "\"";
    } catch (const ConversionError& error) {
      EXPECT_STREQ(error.what(), row.message);
    }
  }
}

TEST(ParseNumber, UnderACommaSeparatorTakesOnlyTheComma) {
  EXPECT_EQ(ParseNumber("0,004", ','), ParseNumber("0.004", '.'));
  EXPECT_EQ(ParseNumber(" 1,5e1 ", ','), 15.0L);
  EXPECT_EQ(ParseNumber(",", ','), 0.0L);
  for (const char* text : {"1.000", "0.004", "1.5"}) {
    EXPECT_THROW((void)ParseNumber(text, ','), ConversionError) << text;
  }
}

TEST(ParseNumber, LeavesTheCallersFloatingPointFlagsAsTheyWere) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_DIVBYZERO);
  EXPECT_THROW((void)ParseNumber("1E4933", '.'), ConversionError);  // overflows inside
  EXPECT_EQ(ParseNumber("1E-4950", '.') > 0, true);                 // underflows inside
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), FE_DIVBYZERO);
  std::feclearexcept(FE_ALL_EXCEPT);
}

// A C library locale with a comma must change nothing: the separator is only ever the one passed in.
class CommaLocale : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"ru_RU.UTF-8", "de_DE.UTF-8", "ru_RU.utf8", "de_DE.utf8"}) {
      if (std::setlocale(LC_ALL, name) != nullptr) {
        localeName_ = name;
        return;
      }
    }
    GTEST_SKIP() << "no comma locale installed (the README's test command generates ru_RU.UTF-8)";
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
  std::string localeName_;
};

TEST_F(CommaLocale, ChangesNoConversion) {
  EXPECT_EQ(ParseNumber("0.004", '.'), 0.004L);
  EXPECT_EQ(ParseNumber("0,004", ','), 0.004L);
  EXPECT_EQ(FormatResult(1234.5L, '.'), "1235");
  EXPECT_EQ(FormatResult(0.1234567L, '.'), "0.1235");
  EXPECT_EQ(FormatResult(12345.6L, ','), "1,235E4");
}

TEST_F(CommaLocale, GivesTheSeparatorOfTheEnvironment) {
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved ? saved : "";
  setenv("LC_ALL", localeName_.c_str(), 1);
  EXPECT_EQ(DecimalSeparatorFromEnvironment(), ',');
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(DecimalSeparatorFromEnvironment(), '.');
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);  // a locale that cannot be read gives the full stop
  EXPECT_EQ(DecimalSeparatorFromEnvironment(), '.');
  if (saved) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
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
      EXPECT_TRUE(test::ShortestTextReadsBack(value));
      ++values;
      readBack += test::SameBits(ParseNumber(ShortestText(value), '.'), value) ? 1 : 0;
    }
  }
  EXPECT_GE(readBack, values - values / 100) << "of " << values;
}

}  // namespace
}  // namespace kelvor
