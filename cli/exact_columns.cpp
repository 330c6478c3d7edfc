#include "cli/exact_columns.h"

#include <cmath>

#include "design/numeric_text.h"
#include "study/exact_results.h"

namespace kelvor::cli {
namespace {

// A value converged to 1e-6 shows 7 significant digits; a difference, 2 or 3; Full shows 21 of each.
constexpr int ExactDigits = 7;
constexpr int PercentDigits = 2;
constexpr int DifferenceDigits = 3;
constexpr int FullDigits = 21;

std::string Number(long double value, int digits) {
  return ToChars(value, std::chars_format::general, digits);
}

std::string Signed(long double value, int digits) {
  return (value > 0 ? "+" : "") + Number(value, digits);
}

}  // namespace

std::string PlainExactLines(const DriveResults& rules, const reference::DesignReference& exact,
                            Notation notation) {
  if (exact.stopped) return "No converged reference: the run was stopped before it converged.\n";
  if (!exact.converged) return "No converged reference: the quadrature did not converge within its limits.\n";
  const bool full = notation == Notation::Full;
  std::string text;
  for (const study::ExactResult& result : study::ExactResults) {
    const long double value = exact.values.*result.exact;
    const long double difference = reference::RelativeDifference(rules.*result.rules, value);
    text.append(result.name).append(" converged: ").append(Number(value, full ? FullDigits : ExactDigits));
    if (std::isnan(difference)) {
      text.append("; the rules' value differs from it by an undefined share\n");
    } else {
      text.append("; the rules' value differs by ")
          .append(Signed(difference * 100, full ? FullDigits : PercentDigits))
          .append(" %\n");
    }
  }
  return text;
}

std::string ExactHeaderCells() {
  std::string cells;
  for (const study::ExactResult& result : study::ExactResults) {
    cells.append(",").append(result.name).append("_exact,").append(result.name).append("_diff");
  }
  return cells;
}

std::string ExactCells(const DriveResults& rules, const std::optional<reference::DesignReference>& exact,
                       Notation notation) {
  const bool full = notation == Notation::Full;
  std::string cells;
  for (const study::ExactResult& result : study::ExactResults) {
    if (!exact || !exact->converged) {
      cells.append(",,");
      continue;
    }
    const long double value = exact->values.*result.exact;
    const long double difference = reference::RelativeDifference(rules.*result.rules, value);
    cells.append(",").append(Number(value, full ? FullDigits : ExactDigits)).append(",");
    if (!std::isnan(difference)) cells.append(Number(difference, full ? FullDigits : DifferenceDigits));
  }
  return cells;
}

std::string WithExactResults(const std::string& usual, const DriveResults& results,
                             const reference::DesignReference& exact, bool csv, Notation notation) {
  if (!csv) return usual + PlainExactLines(results, exact, notation);
  const std::size_t headerEnd = usual.find('\n') + 1;
  return BeforeLineEnd(usual.substr(0, headerEnd), ExactHeaderCells()) +
         BeforeLineEnd(usual.substr(headerEnd), ExactCells(results, exact, notation));
}

std::string BeforeLineEnd(std::string line, std::string_view cells) {
  const bool ended = !line.empty() && line.back() == '\n';
  line.insert(ended ? line.size() - 1 : line.size(), cells);
  return line;
}

}  // namespace kelvor::cli
