// FormatResult on any finite extended value: ten bytes of the x87 format, then a byte that picks the
// separator and the caller's raised flags. The text has the documented form (four significant digits at most,
// the last not zero; fixed notation from 0.0001 to below 10000, otherwise "1.235E4"; "0" below the normal
// range), is the value rounded to its last digit, is the same with either separator but for the separator,
// and the caller's flags come back as they were. ShortestText reads back: ParseNumber reads its text to the
// value bit for bit, or, for the few values it gives for no text of up to 38 digits, the text is the value's
// nearest 21-digit decimal, which it reads to within its rounding; a text ExactDecimal finds of N digits has
// N and reads back; and both leave the caller's flags as they were.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "design/numeric_text.h"
#include "fuzz/invariants.h"

namespace kelvor::fuzz {
namespace {

// The value of ten bytes in the x87 extended format, or false for an encoding no arithmetic produces
// (infinities, NaNs, and the integer bit at odds with the exponent).
bool ExtendedValue(const std::uint8_t* bytes, long double& value) {
  const unsigned exponentBits = (bytes[8] | (bytes[9] << 8)) & 0x7fffu;
  const bool integerBit = (bytes[7] & 0x80u) != 0;
  if (exponentBits == 0x7fffu || integerBit != (exponentBits != 0)) return false;
  value = 0;
  std::memcpy(&value, bytes, 10);
  return true;
}

// What a text shows: its digits as a whole number, and the decimal exponent of its last digit.
struct Shown {
  long double digits = 0;
  int lastDigitExponent = 0;
};

// Checks the form of a text that is not "0" and reads what it shows. `body` has no sign.
Shown CheckForm(std::string_view body, char separator) {
  Shown shown;
  const std::size_t e = body.find('E');
  const std::string_view mantissa = body.substr(0, e);
  const std::size_t point = mantissa.find(separator);
  const std::string_view integerPart = mantissa.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : mantissa.substr(point + 1);
  if (point != std::string_view::npos) {
    Require(!fraction.empty() && fraction.back() != '0', "no trailing zero, nor the separator, at the end",
            body);
  }
  Require(!integerPart.empty() && (integerPart.size() == 1 || integerPart.front() != '0'),
          "an integer part with no leading zero", body);
  std::string significant;  // the digits from the first that is not zero
  for (std::string_view part : {integerPart, fraction}) {
    for (char c : part) {
      Require(IsDigit(c), "digits and at most one separator before the exponent", body);
      if (!significant.empty() || c != '0') significant += c;
      shown.digits = shown.digits * 10 + (c - '0');
    }
  }
  Require(!significant.empty(), "a digit that is not zero", body);
  const auto leadingZeros = static_cast<int>(integerPart.size() + fraction.size() - significant.size());
  while (significant.size() > 1 && significant.back() == '0') significant.pop_back();
  Require(significant.size() <= 4, "four significant digits at most", body);

  int exponent = 0;  // of the mantissa's units digit
  if (e != std::string_view::npos) {
    Require(leadingZeros == 0 && integerPart.size() == 1, "one digit, not zero, before the separator", body);
    std::string_view exponentText = body.substr(e + 1);
    const bool negative = !exponentText.empty() && exponentText.front() == '-';
    if (negative) exponentText.remove_prefix(1);
    Require(!exponentText.empty() && exponentText.front() != '0', "an exponent without sign or leading zero",
            body);
    for (char c : exponentText) {
      Require(IsDigit(c), "the exponent is digits", body);
      exponent = exponent * 10 + (c - '0');
      Require(exponent < 100000, "an exponent within the extended range", body);
    }
    if (negative) exponent = -exponent;
    Require(exponent < -4 || exponent > 3, "scientific notation outside 0.0001 .. 9999", body);
  } else {
    const int firstDigitExponent = static_cast<int>(integerPart.size()) - 1 - leadingZeros;
    Require(firstDigitExponent >= -4 && firstDigitExponent <= 3, "fixed notation from 0.0001 to below 10000",
            body);
  }
  shown.lastDigitExponent = exponent - static_cast<int>(fraction.size());
  return shown;
}

void Check(long double value, char separator, unsigned flagsPattern) {
  const CallerFlags caller(flagsPattern);
  const std::string text = FormatResult(value, separator);
  caller.RequireUnchanged("FormatResult");

  const long double magnitude = std::fabs(value);
  if (magnitude < std::numeric_limits<long double>::min()) {
    Require(text == "0", "zero and values below the normal range are \"0\"", text);
    return;
  }
  const bool negative = !text.empty() && text.front() == '-';
  Require(negative == (value < 0), "a minus sign exactly for a negative value", text);
  const Shown shown = CheckForm(std::string_view(text).substr(negative ? 1 : 0), separator);

  // The value in units of the last digit shown is the shown digits to within half a unit (and a little:
  // the value is rounded to 18 digits before it is rounded to four).
  const long double unit = ParseNumber("1e" + std::to_string(shown.lastDigitExponent), '.');
  Require(std::fabs(magnitude / unit - shown.digits) <= 0.500001L, "the text is the value rounded", text);
}

// The significant digits of a std::to_chars scientific text: "-1.2500e-03" has 5.
int SignificantDigits(std::string_view text) {
  int digits = 0;
  for (char c : text.substr(0, text.find('e'))) digits += IsDigit(c) ? 1 : 0;
  return digits;
}

void CheckShortestText(long double value, int exactDigits) {
  const CallerFlags caller(static_cast<unsigned>(exactDigits));
  const std::string text = ShortestText(value);
  std::optional<long double> read;
  try {
    read = ParseNumber(text, '.');
  } catch (const ConversionError&) {
  }
  caller.RequireUnchanged("ShortestText");
  Require(read.has_value(), "ShortestText gives a number", text);
  if (!SameBits(*read, value)) {
    char nearest[64];
    const auto end =
        std::to_chars(nearest, nearest + sizeof nearest, value, std::chars_format::scientific, 20).ptr;
    Require(text == std::string_view(nearest, static_cast<std::size_t>(end - nearest)),
            "ShortestText reads back, or is the nearest 21-digit decimal", text);
    if (std::fabs(value) >= std::numeric_limits<long double>::min()) {
      Require(std::fabs(*read - value) <= 54 * 0x1p-63L * std::fabs(value),
              "which reads to within its rounding", text);
    }
  }

  // The checks above raise flags of their own (inexact, underflow): the caller's flags are set afresh.
  const CallerFlags exactCaller(static_cast<unsigned>(exactDigits));
  const std::optional<std::string> exact = ExactDecimal(value, exactDigits);
  exactCaller.RequireUnchanged("ExactDecimal");
  if (exact) {
    Require(SignificantDigits(*exact) == exactDigits, "ExactDecimal's text has the digits asked for", *exact);
    Require(SameBits(ParseNumber(*exact, '.'), value), "ExactDecimal's text reads back", *exact);
  }
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor::fuzz;
  long double value = 0;
  if (size < 11 || !ExtendedValue(data, value)) return -1;  // not a value: keep it out of the corpus
  const char separator = (data[10] & 1) ? ',' : '.';
  Check(value, separator, data[10] >> 1);

  std::string full = kelvor::FormatResult(value, '.'), comma = kelvor::FormatResult(value, ',');
  for (char& c : full) {
    if (c == '.') c = ',';
  }
  Require(full == comma, "the separator is the only difference between the two texts", comma);
  CheckShortestText(value, 19 + (data[10] >> 3) % 20);  // ExactDecimal with 19 to 38 digits
  return 0;
}
