// Units at the end of an input's text: the SI prefix is a power of ten added to the text's own exponent, so a
// text with a unit reads to the bits of the same text written with that exponent; a unit of another kind is
// the request's error, naming the input and the units it takes; everything else reads as the window reads it.

#include "study/units.h"

#include <gtest/gtest.h>

#include <string>

#include "design/numeric_text.h"
#include "tests/support/extended_compare.h"

namespace kelvor::study {
namespace {

std::size_t Place(std::string_view name) {
  return InputPlace(name);
}

long double Read(std::string_view name, std::string_view text) {
  return ReadInputNumber(NumberInput::Text(text), Place(name));
}

// Each text with a unit beside the text without one that must read to the same bits. The plain texts are
// chosen where a product of the value and a rounded power of ten would differ in the last bit (0.1 * 1e-3 is
// not 1e-4 in extended precision), so a reading that multiplies fails here.
TEST(Units, APrefixIsAPowerOfTenInTheTextsExponent) {
  const struct {
    const char* name;
    const char* withUnit;
    const char* plain;
  } rows[] = {
      {"R2", "20mm", "20e-3"},
      {"R2", "20 mm", "20e-3"},
      {"D", "0.1mm", "0.1e-3"},
      {"D", "100um", "100e-6"},
      {"D", "100\xc2\xb5m", "100e-6"},
      {"D", "100\xce\xbcm", "100e-6"},
      {"D", "1.3e-1mm", "1.3e-4"},
      {"dz", "-3.9mm", "-3.9e-3"},
      {"dz", "-0mm", "-0"},
      {"R2", "2cm", "2e-2"},
      {"R2", "0.01m", "0.01"},
      {"mass", "20g", "20e-3"},
      {"mass", "0.02kg", "0.02"},
      {"mass", "500mg", "500e-6"},
      {"f", "1kHz", "1e3"},
      {"f", "50Hz", "50"},
      {"U", "12V", "12"},
      {"U", "300mV", "300e-3"},
      {"Br", "1.2T", "1.2"},
      {"Br", "900mT", "900e-3"},
      {"spring", "10N/m", "10"},
      {"spring", "1.5kN/m", "1.5e3"},
      {"duration", "12ms", "12e-3"},
      {"T_ambient", "40C", "40"},
      {"T_ambient",
       "40\xc2\xb0"
       "C",
       "40"},
      {"Lambda", "0.6", "0.6"},
      {"R2", "2e", "2"},  // the window's reading: an exponent without digits
  };
  for (const auto& row : rows) {
    EXPECT_TRUE(test::SameBits(Read(row.name, row.withUnit), ParseNumber(row.plain, '.')))
        << row.name << "=" << row.withUnit << ": " << test::Show(Read(row.name, row.withUnit));
  }
  // 0.1 mm is not 0.1 m times the extended value nearest 1e-3.
  EXPECT_FALSE(test::SameBits(ParseNumber("0.1", '.') * ParseNumber("1e-3", '.'), Read("D", "0.1mm")));
}

TEST(Units, AUnitOfAnotherKindNamesTheInputAndItsUnits) {
  const struct {
    const char* name;
    const char* text;
    const char* message;
  } rows[] = {
      {"R2", "20kg", "input 'R2' takes m, with an SI prefix or none (20mm, 100um), not 'kg': '20kg'"},
      {"R2", "20 mmm", "input 'R2' takes m, with an SI prefix or none (20mm, 100um), not 'mmm': '20 mmm'"},
      {"mass", "20m", "input 'mass' takes kg, or g with an SI prefix (20g, 500mg), not 'm': '20m'"},
      {"Lambda", "0.6m", "input 'Lambda' takes no unit, not 'm': '0.6m'"},
      {"T_ambient", "20mC",
       "input 'T_ambient' takes C (or \xc2\xb0"
       "C), not 'mC': '20mC'"},
      {"spring", "10N",
       "input 'spring' takes N/m, with an SI prefix or none (20mN/m, 100uN/m), not 'N': '10N'"},
  };
  for (const auto& row : rows) {
    std::string message = "no request error";
    try {
      (void)Read(row.name, row.text);
    } catch (const RequestError& error) {
      message = error.what();
    }
    EXPECT_EQ(message, row.message);
  }
}

// What is not a number with a unit is not a number: the window's message, quoting the whole text.
TEST(Units, OtherTextsAreTheWindowsConversionErrors) {
  for (const char* text : {"mm", "abc", "20mm5", "1e5000mm", "1e4930km", "m20", "--1mm"}) {
    std::string message = "no conversion error";
    try {
      (void)Read("R2", text);
    } catch (const ConversionError& error) {
      message = error.what();
    }
    EXPECT_EQ(message, "'" + std::string(text) + "' is not a valid floating point value") << text;
  }
  // A value already read is kept, whatever its text.
  EXPECT_EQ(ReadInputNumber(NumberInput::Value(0.5L), Place("R2")), 0.5L);
}

}  // namespace
}  // namespace kelvor::study
