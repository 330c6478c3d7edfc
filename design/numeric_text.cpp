#include "design/numeric_text.h"

#include <langinfo.h>
#include <locale.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

#include "calc/extended.h"
#include "calc/fault_check.h"

namespace kelvor {
namespace {

// 10^(8 * 2^k) for k = 0 .. 9, each the extended value nearest to it: 10^8, 10^16, 10^32, ... 10^4096.
// Written in hexadecimal so that no compiler or library conversion stands between the table and its values.
constexpr long double TenToEightTimesTwoTo[10] = {
    0xb.ebc2p+23L,                // 10^8, exact
    0x8.e1bc9bf04p+50L,           // 10^16, exact
    0x9.dc5ada82b70b59ep+103L,    // 10^32
    0xc.2781f49ffcfa6d5p+209L,    // 10^64
    0x9.3ba47c980e98cep+422L,     // 10^128
    0xa.a7eebfb9df9de8ep+847L,    // 10^256
    0xe.319a0aea60e91c7p+1697L,   // 10^512
    0xc.976758681750c17p+3398L,   // 10^1024
    0x9.e8b3b5dc53d5de5p+6800L,   // 10^2048
    0xc.46052028a20979bp+13603L,  // 10^4096
};
constexpr long double TenTo4096 = TenToEightTimesTwoTo[9];
constexpr long double SmallPowersOfTen[8] = {1, 10, 100, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L};

// Exponent digits stop being read once the value read so far reaches this while digits remain.
constexpr int ExponentReadLimit = 500;

bool IsTrimmedCharacter(char c) {
  return static_cast<unsigned char>(c) <= 32;
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsTrimmedCharacter(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsTrimmedCharacter(text.back())) text.remove_suffix(1);
  return text;
}

// 10^(8 * 2^k) for a k past the table: beyond the extended range, so the square of 10^4096, computed at run
// time so that its overflow raises the flag that rejects the text.
long double PowerPastTheTable() {
  long double tenTo4096 = TenTo4096;
  KeepInMemory(tenTo4096);
  return tenTo4096 * tenTo4096;
}

// 10^n: 10^(n mod 8) times the table entries of the bits of n / 8, in order of rising bit. Past the extended
// range (about 10^4932) the product overflows.
long double PowerOfTen(std::uint64_t n) {
  long double power = SmallPowersOfTen[n % 8];
  std::uint64_t bits = n / 8;
  for (std::size_t k = 0; bits != 0; ++k, bits >>= 1) {
    if (bits & 1) {
      power *= k < std::size(TenToEightTimesTwoTo) ? TenToEightTimesTwoTo[k] : PowerPastTheTable();
    }
  }
  return power;
}

struct ScannedNumber {
  bool negative = false;
  std::string digits;  // the integer digits, then the fraction digits
  std::int64_t fractionDigits = 0;
  std::int64_t exponent = 0;
};

// The scan runs left to right without backtracking; a text it cannot take to its end is not a number.
std::optional<ScannedNumber> Scan(std::string_view t, char separator) {
  ScannedNumber out;
  std::string& digits = out.digits;
  std::size_t pos = 0;
  const std::size_t n = t.size();
  if (pos < n && (t[pos] == '+' || t[pos] == '-')) out.negative = t[pos++] == '-';

  const std::size_t mantissaStart = pos;
  while (pos < n && IsDigit(t[pos])) digits.push_back(t[pos++]);
  if (pos < n && t[pos] == separator) {
    ++pos;
    while (pos < n && IsDigit(t[pos])) {
      digits.push_back(t[pos++]);
      ++out.fractionDigits;
    }
  }
  // A lone separator counts as the mantissa: "." reads as 0, "5." as 5.
  if (pos == mantissaStart) return std::nullopt;

  if (pos < n && (t[pos] == 'E' || t[pos] == 'e')) {
    ++pos;
    bool negativeExponent = false;
    if (pos < n && (t[pos] == '+' || t[pos] == '-')) negativeExponent = t[pos++] == '-';
    int exponent = 0;  // no digits at all means 0: "2E" and "2e+" read as 2
    while (pos < n && IsDigit(t[pos]) && exponent < ExponentReadLimit)
      exponent = exponent * 10 + (t[pos++] - '0');
    out.exponent = negativeExponent ? -exponent : exponent;
  }
  if (pos != n) return std::nullopt;
  return out;
}

// The message quotes the whole text. A NUL inside it is written as the two characters \0, so that the message
// reads the same through what(), which ends at the first NUL, as through any other reader.
std::string ConversionMessage(std::string_view trimmedText) {
  std::string message;
  message.reserve(trimmedText.size() + 40);
  message.append("'");
  for (const char c : trimmedText) {
    if (c == '\0') {
      message.append("\\0");
    } else {
      message.push_back(c);
    }
  }
  message.append("' is not a valid floating point value");
  return message;
}

// 21 significant digits tell every two extended values apart.
constexpr int DistinguishingDigits = 21;
// The digit counts at which ParseNumber's own rounding can make a decimal other than the nearest one read
// back to a value: from where its spacing nears a unit in the last place to as many as WideDigits holds.
// Even trailing zeros count, since ParseNumber rounds while it accumulates the digits and scales by a power
// of ten that depends on their number.
constexpr int FewestSearchedDigits = 19;
constexpr int MostSearchedDigits = 38;

__extension__ using WideDigits = unsigned __int128;  // up to 38 decimal digits

// ParseNumber's value of `text`, with a text past the largest extended value read as infinity.
long double ReadOrInfinity(const std::string& text) {
  try {
    return ParseNumber(text, '.');
  } catch (const ConversionError&) {
    return std::numeric_limits<long double>::infinity();
  }
}

WideDigits WideTenTo(int n) {
  WideDigits power = 1;
  while (n-- > 0) power *= 10;
  return power;
}

// The `count` digits of `digits` as d.ddd...e-XX, the exponent written as std::to_chars writes it.
std::string ScientificText(bool negative, WideDigits digits, int count, int exponent) {
  std::string text(static_cast<std::size_t>(count), '0');
  for (int i = count - 1; i >= 0; --i, digits /= 10) {
    text[static_cast<std::size_t>(i)] = static_cast<char>('0' + digits % 10);
  }
  if (count > 1) text.insert(1, ".");
  char exponentText[8];
  const int magnitude = exponent < 0 ? -exponent : exponent;
  const auto end = std::to_chars(exponentText, exponentText + sizeof exponentText, magnitude).ptr;
  text.append(exponent < 0 ? "e-" : "e+").append(magnitude < 10 ? "0" : "").append(exponentText, end);
  return (negative ? "-" : "") + text;
}

// The whole number a std::to_chars scientific text with a non-negative exponent stands for, written out
// ("1e+01" is "10", "-1.5e+02" is "-150"); nothing when the exponent is negative.
std::optional<std::string> WholeNumberText(std::string_view scientific) {
  const std::size_t e = scientific.find('e');
  if (e == std::string_view::npos) return std::nullopt;
  const int exponent = ScientificExponent(scientific);
  if (exponent < 0) return std::nullopt;
  std::string text;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') text += c;
  }
  const std::size_t digits = text.size() - (text.front() == '-' ? 1 : 0);
  const auto wanted = static_cast<std::size_t>(exponent) + 1;
  if (digits < wanted) text.append(wanted - digits, '0');
  return text;
}

}  // namespace

ConversionError::ConversionError(std::string_view trimmedText)
    : std::runtime_error(ConversionMessage(trimmedText)), text_(trimmedText) {}

long double ParseNumber(std::string_view text, char decimalSeparator) {
  return ParseNumberTimesTenTo(text, decimalSeparator, 0);
}

long double ParseNumberTimesTenTo(std::string_view text, char decimalSeparator, int powerOfTen) {
  const std::string_view trimmed = Trim(text);
  std::optional<ScannedNumber> scanned = Scan(trimmed, decimalSeparator);
  if (!scanned) throw ConversionError(trimmed);
  scanned->exponent += powerOfTen;

  // The conversion runs on a clean set of flags, with every fault masked, and hands the caller's back after.
  std::fenv_t callerEnvironment;
  std::feholdexcept(&callerEnvironment);

  long double value = 0;
  for (char digit : scanned->digits) value = value * 10 + (digit - '0');

  const std::int64_t p = scanned->exponent - scanned->fractionDigits;
  // Past 10^4096 the value is scaled by 10^4096 once first; what remains can still be too large a power.
  std::uint64_t remaining = static_cast<std::uint64_t>(p < 0 ? -p : p);
  if (remaining > 4096) {
    value = p > 0 ? value * TenTo4096 : value / TenTo4096;
    remaining -= 4096;
  }
  if (remaining != 0) {
    const long double power = PowerOfTen(remaining);
    value = p > 0 ? value * power : value / power;
  }
  if (scanned->negative) value = -value;

  KeepInMemory(value);  // the value exists before its flags are read
  const bool outOfRange = std::fetestexcept(FE_OVERFLOW | FE_INVALID) != 0;
  std::fesetenv(&callerEnvironment);
  if (outOfRange) throw ConversionError(trimmed);
  return value;
}

int ScientificExponent(std::string_view scientificText) {
  std::string_view exponentText = scientificText.substr(scientificText.find('e') + 1);
  if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  return exponent;
}

std::string FormatResult(long double value, char decimalSeparator) {
  if (std::isnan(value)) return "NAN";  // never produced by a calculation
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const long double magnitude = std::fabs(value);
  if (magnitude < std::numeric_limits<long double>::min()) return "0";

  // 18 significant digits, rounded to nearest with ties to even: d.ddddddddddddddddde<exp>.
  char buffer[64];
  const auto converted =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 17);
  const std::string_view scientific(buffer, static_cast<std::size_t>(converted.ptr - buffer));
  int exponent = ScientificExponent(scientific) + 1;  // the magnitude is 0.d1 d2 ... d18 x 10^exponent

  // Four digits, rounded up when the fifth is 5 or more, whatever follows it.
  char d[4] = {scientific[0], scientific[2], scientific[3], scientific[4]};
  int kept = 4;
  if (scientific[5] >= '5') {
    int i = 3;
    while (i >= 0 && d[i] == '9') d[i--] = '0';
    if (i >= 0) {
      ++d[i];
    } else {  // 9999|5 becomes 1000: one digit, one more decade
      d[0] = '1';
      kept = 1;
      ++exponent;
    }
  }
  while (kept > 1 && d[kept - 1] == '0') --kept;
  const std::string_view digitsKept(d, static_cast<std::size_t>(kept));

  std::string text = value < 0 ? "-" : "";
  if (exponent >= -3 && exponent <= 4) {
    if (exponent >= 1) {
      const auto integerDigits = static_cast<std::size_t>(exponent);
      text += digitsKept.substr(0, integerDigits);
      if (digitsKept.size() < integerDigits) text.append(integerDigits - digitsKept.size(), '0');
      if (digitsKept.size() > integerDigits) {
        text += decimalSeparator;
        text += digitsKept.substr(integerDigits);
      }
    } else {
      text += '0';
      text += decimalSeparator;
      text.append(static_cast<std::size_t>(-exponent), '0');
      text += digitsKept;
    }
  } else {
    text += digitsKept.front();
    if (digitsKept.size() > 1) {
      text += decimalSeparator;
      text += digitsKept.substr(1);
    }
    text += 'E';
    char exponentDigits[8];
    const auto written = std::to_chars(exponentDigits, exponentDigits + sizeof exponentDigits, exponent - 1);
    text.append(exponentDigits, written.ptr);
  }
  return text;
}

std::string ToChars(long double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr;
  return std::string(buffer, end);
}

bool ReadsBackTo(const std::string& text, long double value) {
  const long double read = ReadOrInfinity(text);
  return read == value && std::signbit(read) == std::signbit(value);
}

// A decimal of `count` significant digits that reads back to `value`, if there is one. For a fixed number of
// digits and a fixed exponent ParseNumber is monotonic in the digits, so the least digits that read to the
// value or above are found by bisection, and they read back exactly or nothing of that length does. The
// exponent is the nearest decimal's, or one less when that one rounded up to the next power of ten.
std::optional<std::string> ExactDecimal(long double value, int count) {
  const CallersFlagsKept kept;
  const long double magnitude = std::fabs(value);
  const std::string nearest = ToChars(magnitude, std::chars_format::scientific, count - 1);
  const int exponent = ScientificExponent(nearest);
  for (const int e : {exponent, exponent - 1}) {
    const WideDigits least = WideTenTo(count - 1);
    WideDigits low = least, high = WideTenTo(count) - 1;
    while (low < high) {
      const WideDigits middle = low + (high - low) / 2;
      if (ReadOrInfinity(ScientificText(false, middle, count, e)) >= magnitude) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    std::string text = ScientificText(std::signbit(value), low, count, e);
    if (ReadsBackTo(text, value)) return text;
    if (low != least || ReadOrInfinity(ScientificText(false, low, count, e)) < magnitude) break;
  }
  return std::nullopt;
}

std::string ShortestText(long double value) {
  const CallersFlagsKept kept;
  for (int digits = 1; digits <= DistinguishingDigits; ++digits) {
    std::string text = ToChars(value, std::chars_format::general, digits);
    if (!ReadsBackTo(text, value)) continue;
    // A whole number in scientific notation ("1e+01") may be shorter written out ("10").
    const std::optional<std::string> whole = WholeNumberText(text);
    if (whole && whole->size() < text.size() && ReadsBackTo(*whole, value)) return *whole;
    return text;
  }
  // No nearest decimal reads back: ParseNumber rounded it a unit or more away. A neighbour may.
  for (int digits = FewestSearchedDigits; digits <= MostSearchedDigits; ++digits) {
    if (std::optional<std::string> text = ExactDecimal(value, digits)) return *text;
  }
  return ToChars(value, std::chars_format::scientific, DistinguishingDigits - 1);
}

char DecimalSeparatorFromEnvironment() {
  const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return '.';
  const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
  const char separator = (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') ? radix[0] : '.';
  freelocale(numeric);
  return separator;
}

}  // namespace kelvor
