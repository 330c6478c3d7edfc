#include "cli/run.h"

#include <algorithm>
#include <vector>

#include "calc/fault_check.h"
#include "cli/exact_columns.h"
#include "cli/options.h"
#include "cli/report.h"
#include "cli/sweep.h"
#include "design/numeric_text.h"

namespace kelvor::cli {
namespace {

int Sweep(const Design& design, const CommandLine& commandLine, Notation notation, std::ostream& out) {
  const SweepRange& range = *design.sweep;
  const std::vector<long double> points = SweepPoints(range.from, range.to, range.count);
  const std::vector<DesignOutcome> outcomes =
      RunSweep(design.parameters, range.field, points, commandLine.jobs.value_or(DefaultJobs()));
  std::vector<std::string> exactCells(points.size());
  if (commandLine.exact) {
    exactCells = SweepExactCells(design.parameters, range.field, points, outcomes,
                                 commandLine.jobs.value_or(DefaultJobs()), notation);
  }
  const std::string exactHeader = commandLine.exact ? ExactHeaderCells() : "";
  out << BeforeLineEnd(SweepHeader(range.name), exactHeader);
  for (std::size_t i = 0; i < points.size(); ++i) {
    out << BeforeLineEnd(SweepRow(points[i], outcomes[i], notation), exactCells[i]);
  }
  return ExitCalculated;
}

int Calculate(const Design& design, const CommandLine& commandLine, Notation notation, std::ostream& out,
              std::ostream& err) {
  const DesignOutcome outcome = EvaluateDesign(design.parameters);
  switch (outcome.kind) {
    case DesignOutcome::Kind::BrokenRule:
      err << outcome.message << '\n';
      return ExitBrokenRule;
    case DesignOutcome::Kind::FloatingPointFault:
      err << outcome.message << ".\n";
      return ExitFloatingPoint;
    case DesignOutcome::Kind::Calculated:
      break;
  }
  const std::string usual =
      commandLine.csv ? CsvResults(outcome.results, notation) : PlainResults(outcome.results, notation);
  out << (commandLine.exact ? WithExactResults(usual, design.parameters, outcome, commandLine.csv, notation)
                            : usual);
  return ExitCalculated;
}

}  // namespace

int RunKelvorCalc(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err) {
  if (std::ranges::find(arguments, std::string_view("--help")) != arguments.end()) {
    out << HelpText();
    return ExitCalculated;
  }
  if (std::ranges::find(arguments, std::string_view("--version")) != arguments.end()) {
    out << "kelvor-calc " << KELVOR_VERSION << '\n';
    return ExitCalculated;
  }
  try {
    const CommandLine commandLine = ParseCommandLine(arguments);
    const Design design = ReadDesign(commandLine);
    const Notation notation = commandLine.full ? Notation::Full : Notation::Rounded;
    if (design.sweep) return Sweep(design, commandLine, notation, out);
    return Calculate(design, commandLine, notation, out, err);
  } catch (const UsageError& error) {
    err << "kelvor-calc: " << error.what() << '\n' << UsageLine << '\n';
    return ExitBadText;
  } catch (const ConversionError& error) {
    err << error.what() << ".\n";
    return ExitBadText;
  } catch (const FloatingPointError& error) {  // a sweep whose points cannot be formed
    err << error.what() << ".\n";
    return ExitFloatingPoint;
  }
}

}  // namespace kelvor::cli
