// ParseNumber on any bytes, with either separator. A text is rejected with the exact message or read to a
// finite value; the caller's flags come back as they were; only the documented syntax is accepted; an
// exponent of 5000 or more is rejected; trimming first changes nothing; a text without a separator reads the
// same under both; and a value in the normal range is the decimal's value to within the rounding of its
// digits and powers of ten.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "design/numeric_text.h"
#include "fuzz/invariants.h"

namespace kelvor::fuzz {
namespace {

// The documented syntax, [+|-] digits [separator digits] [(E|e) [+|-] digits] with a digit or the separator
// before the exponent, as a canonical text std::from_chars reads ("-0123.45e-6"), and whether the exponent
// has digits left once its value reaches 500 (then the text is rejected whatever else).
struct Syntax {
  std::string canonical;
  std::size_t digits = 0;
  bool exponentTooLong = false;
};

std::optional<Syntax> ReadSyntax(std::string_view t, char separator) {
  Syntax out;
  std::size_t pos = 0;
  if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
    if (t[pos] == '-') out.canonical += '-';
    ++pos;
  }
  out.canonical += '0';
  const std::size_t mantissa = pos;
  while (pos < t.size() && IsDigit(t[pos])) out.canonical += t[pos++];
  if (pos < t.size() && t[pos] == separator) {
    out.canonical += '.';
    ++pos;
    while (pos < t.size() && IsDigit(t[pos])) out.canonical += t[pos++];
  }
  if (pos == mantissa) return std::nullopt;
  out.digits = pos - mantissa;
  if (pos < t.size() && (t[pos] == 'e' || t[pos] == 'E')) {
    ++pos;
    bool negative = false;
    if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) negative = t[pos++] == '-';
    int exponent = 0;
    while (pos < t.size() && IsDigit(t[pos])) {
      if (exponent >= 500) out.exponentTooLong = true;
      exponent = exponent * 10 + (t[pos++] - '0');
      if (exponent > 100000) exponent = 100000;  // far past any accepted exponent; keeps the int in range
    }
    out.canonical += 'e';
    out.canonical += negative ? "-" : "";
    out.canonical += std::to_string(exponent);
  }
  if (pos != t.size()) return std::nullopt;
  return out;
}

std::optional<long double> Read(std::string_view text, char separator, unsigned flagsPattern) {
  const CallerFlags caller(flagsPattern);
  std::optional<long double> value;
  try {
    value = ParseNumber(text, separator);
  } catch (const ConversionError& error) {
    caller.RequireUnchanged("ParseNumber rejecting a text");
    RequireConversionMessage(error.what(), text);
    return std::nullopt;
  }
  caller.RequireUnchanged("ParseNumber reading a text");
  Require(std::isfinite(*value), "an accepted text reads to a finite value");
  return value;
}

void CheckWithSeparator(std::string_view text, char separator, unsigned flagsPattern) {
  const std::optional<long double> value = Read(text, separator, flagsPattern);
  const std::string_view trimmed = Trimmed(text);
  const std::optional<Syntax> syntax = ReadSyntax(trimmed, separator);
  if (!syntax || syntax->exponentTooLong) {
    Require(!value, "a text outside the syntax, or with an exponent of 5000 or more, is rejected", trimmed);
    return;
  }
  const std::optional<long double> trimmedValue = Read(trimmed, separator, flagsPattern);
  Require(value.has_value() == trimmedValue.has_value() && (!value || SameBits(*value, *trimmedValue)),
          "a trimmed text reads as the text does", trimmed);
  if (!value || std::fabs(*value) < std::numeric_limits<long double>::min()) return;

  // The correctly rounded value, to compare with: every digit and every power of ten rounds once.
  long double exact = 0;
  const char* end = syntax->canonical.data() + syntax->canonical.size();
  const std::from_chars_result read = std::from_chars(syntax->canonical.data(), end, exact);
  if (read.ec != std::errc() || read.ptr != end || !std::isnormal(exact)) return;
  const long double tolerance = static_cast<long double>(syntax->digits + 32) * 0x1p-63L;
  Require(std::fabs(*value - exact) <= tolerance * std::fabs(exact), "the value is the decimal's",
          syntax->canonical);
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor::fuzz;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const unsigned flagsPattern = static_cast<unsigned>(size * 7 + (size > 0 ? data[0] : 0u));
  CheckWithSeparator(text, '.', flagsPattern);
  CheckWithSeparator(text, ',', flagsPattern >> 1);
  if (text.find_first_of(".,") == std::string_view::npos) {
    const std::optional<long double> full = Read(text, '.', 0), comma = Read(text, ',', 0);
    Require(full.has_value() == comma.has_value() && (!full || SameBits(*full, *comma)),
            "a text with no separator reads the same under both");
  }
  return 0;
}
