#pragma once
// Numbers as text: the one syntax the input fields accept and the one format the result fields show.
// No Qt and no C library locale here: the decimal separator is passed in, and nothing else can change a
// result.

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvor {

// The error for a text that is not a number; what() is "'<trimmed text>' is not a valid floating point
// value".
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(std::string_view trimmedText);
  // The text that is not a number, trimmed as the message quotes it.
  const std::string& text() const noexcept { return text_; }

 private:
  std::string text_;
};

// Reads one field's text: trims control characters and blanks at both ends, then accepts
//   [+|-] digits [separator digits] [(E|e) [+|-] digits]
// with at least one digit or the separator before the exponent. The value is formed in extended precision:
// the digits accumulated as one whole number, scaled by a power of ten built from a fixed table, the sign
// applied last (so "-0" is a negative zero). Throws ConversionError for bad syntax, an exponent of 5000 or
// more in magnitude, or a value out of range (overflow); a value too small for the normal range becomes a
// denormal or zero. The caller's floating-point flags are left as they were.
long double ParseNumber(std::string_view text, char decimalSeparator);

// ParseNumber of `text` with `powerOfTen` added to its decimal exponent before the value is formed, so that
// ParseNumberTimesTenTo("20", '.', -3) is ParseNumber("20e-3", '.') to the bit (a unit's SI prefix read
// exactly; never the value times a rounded power of ten). `powerOfTen` is at most 100 in magnitude.
long double ParseNumberTimesTenTo(std::string_view text, char decimalSeparator, int powerOfTen);

// Writes a finite result with four significant digits: the magnitude is rounded to 18 significant digits,
// then by the fifth digit alone to four; trailing zeros are dropped; fixed notation for rounded magnitudes
// from 0.0001 to below 10000, otherwise scientific ("1.235E4", "1E-5"). Zero, negative zero and anything
// below the smallest normal extended value are "0".
std::string FormatResult(long double value, char decimalSeparator);

// The decimal exponent of a text in std::to_chars' scientific form: 1 for "1.2345e+01", -5 for "5e-05". The
// exponent's sign is read whichever it is (std::from_chars alone takes a minus but not a plus).
int ScientificExponent(std::string_view scientificText);

// `value` as std::to_chars writes it in `format` with `precision`: locale-free.
std::string ToChars(long double value, std::chars_format format, int precision);

// Whether ParseNumber(text, '.') reads `text` to exactly `value`, the sign of zero too (a text past the
// largest extended value reads to no finite value).
bool ReadsBackTo(const std::string& text, long double value);

// The shortest text that ParseNumber(text, '.') reads back to exactly `value`, the same sign of zero too:
// -0.004, 0.001, 0, 5e-05. ParseNumber is not a correctly rounded reader. When no nearest decimal of up to 21
// digits reads back, a decimal a few units away often does (-2.2999999999999999998e-03), and the shortest
// such is taken, which for a few values in a hundred has more than 21 digits (1.48099999999999999979000e+01);
// for a value that ParseNumber gives for no text of up to 38 digits, its nearest decimal of 21 significant
// digits in std::to_chars' scientific form, which ParseNumber reads to within a few units in the last place.
// The caller's floating-point flags are left as they were.
std::string ShortestText(long double value);

// A text of `digits` significant digits (19 to 38) in std::to_chars' scientific form that ParseNumber reads
// back to exactly `value`, the sign of zero too, when there is one. The caller's floating-point flags are
// left as they were.
std::optional<std::string> ExactDecimal(long double value, int digits);

// The decimal separator of the environment's numeric locale (LC_ALL, LC_NUMERIC, LANG), read without changing
// the process's locale: its radix character when that is one single-byte character, otherwise the full stop.
char DecimalSeparatorFromEnvironment();

}  // namespace kelvor
