#include "cli/report.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "design/form_texts.h"
#include "design/numeric_text.h"

namespace kelvor::cli {
namespace {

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

WideDigits PowerOfTen(int n) {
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

// A decimal of `count` significant digits that reads back to `value`, if there is one. For a fixed number of
// digits and a fixed exponent ParseNumber is monotonic in the digits, so the least digits that read to the
// value or above are found by bisection, and they read back exactly or nothing of that length does. The
// exponent is the nearest decimal's, or one less when that one rounded up to the next power of ten.
std::optional<std::string> ExactDecimal(long double value, int count) {
  const long double magnitude = std::fabs(value);
  const std::string nearest = ToChars(magnitude, std::chars_format::scientific, count - 1);
  const int exponent = ScientificExponent(nearest);
  for (const int e : {exponent, exponent - 1}) {
    const WideDigits least = PowerOfTen(count - 1);
    WideDigits low = least, high = PowerOfTen(count) - 1;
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

void AppendResultCells(std::string& line, const DriveResults& results, Notation notation) {
  for (const FormResult& result : FormResults) {
    line.append(",").append(ResultText(results.*result.field, notation));
  }
}

}  // namespace

std::string ToChars(long double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr;
  return std::string(buffer, end);
}

bool ReadsBackTo(const std::string& text, long double value) {
  const long double read = ReadOrInfinity(text);
  return read == value && std::signbit(read) == std::signbit(value);
}

std::string ResultText(long double value, Notation notation) {
  if (notation == Notation::Full) return ToChars(value, std::chars_format::scientific, 20);
  return FormatResult(value, '.');
}

std::string ShortestText(long double value) {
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
  return ResultText(value, Notation::Full);
}

std::string CsvCell(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string cell = "\"";
  for (char c : text) {
    if (c == '"') cell += '"';
    cell += c;
  }
  cell += '"';
  return cell;
}

std::string PlainResults(const DriveResults& results, Notation notation) {
  std::string text;
  for (const FormResult& result : FormResults) {
    text.append(result.label).append(": ").append(ResultText(results.*result.field, notation)).append("\n");
  }
  return text;
}

std::string CsvResults(const DriveResults& results, Notation notation) {
  std::string header;
  for (const FormResult& result : FormResults) header.append(header.empty() ? "" : ",").append(result.name);
  std::string values;
  AppendResultCells(values, results, notation);
  return header + "\n" + values.substr(1) + "\n";
}

std::string SweepHeader(std::span<const std::string_view> names) {
  std::string header;
  for (std::string_view name : names) header.append(CsvCell(name)).append(",");
  for (const FormResult& result : FormResults) header.append(result.name).append(",");
  return header + "status\n";
}

std::string SweepRow(std::span<const long double> point, const DesignOutcome& outcome, Notation notation) {
  std::string row;
  for (long double value : point) row.append(row.empty() ? "" : ",").append(CsvCell(ShortestText(value)));
  if (outcome.kind == DesignOutcome::Kind::Calculated) {
    AppendResultCells(row, outcome.results, notation);
    row.append(",ok");
  } else {
    row.append(FormResults.size(), ',').append(",").append(CsvCell(outcome.message));
  }
  return row + "\n";
}

}  // namespace kelvor::cli
