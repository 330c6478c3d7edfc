#include "cli/report.h"

#include <charconv>
#include <cmath>

#include "ui/form_texts.h"
#include "ui/numeric_text.h"

namespace kelvor::cli {
namespace {

// Past this many significant digits ParseNumber's own rounding only grows, and a longer text helps no more.
constexpr int kMostShortestDigits = 30;

std::string ToChars(long double value, std::chars_format format, int precision) {
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr;
  return std::string(buffer, end);
}

bool ReadsBackTo(const std::string& text, long double value) {
  try {
    const long double read = ParseNumber(text, '.');
    return read == value && std::signbit(read) == std::signbit(value);
  } catch (const ConversionError&) {  // rounded up past the largest extended value
    return false;
  }
}

void AppendResultCells(std::string& line, const DriveResults& results, Notation notation) {
  for (const FormResult& result : FormResults) {
    line.append(",").append(ResultText(results.*result.field, notation));
  }
}

}  // namespace

std::string ResultText(long double value, Notation notation) {
  if (notation == Notation::Full) return ToChars(value, std::chars_format::scientific, 20);
  return FormatResult(value, '.');
}

std::string ShortestText(long double value) {
  for (int digits = 1; digits <= kMostShortestDigits; ++digits) {
    std::string text = ToChars(value, std::chars_format::general, digits);
    if (ReadsBackTo(text, value)) return text;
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

std::string SweepHeader(std::string_view name) {
  std::string header = CsvCell(name);
  for (const FormResult& result : FormResults) header.append(",").append(result.name);
  return header + ",status\n";
}

std::string SweepRow(long double point, const DesignOutcome& outcome, Notation notation) {
  std::string row = CsvCell(ShortestText(point));
  if (outcome.kind == DesignOutcome::Kind::Calculated) {
    AppendResultCells(row, outcome.results, notation);
    row.append(",ok");
  } else {
    row.append(FormResults.size(), ',').append(",").append(CsvCell(outcome.message));
  }
  return row + "\n";
}

}  // namespace kelvor::cli
