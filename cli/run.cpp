#include "cli/run.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "calc/fault_check.h"
#include "cli/exact_columns.h"
#include "cli/optimise.h"
#include "cli/options.h"
#include "cli/progress.h"
#include "cli/report.h"
#include "design/numeric_text.h"
#include "study/sweep.h"

namespace kelvor::cli {

using study::DefaultJobs;
using study::GridSize;
using study::PointRange;
using study::ShardRange;
using study::StreamInOrder;
namespace {

// Rows are flushed at most this often, and at once when the first one is written.
constexpr std::chrono::milliseconds FlushInterval{100};

bool ShowsProgress(const CommandLine& commandLine, const Session& session) {
  return session.errIsTerminal && !commandLine.quiet;
}

int Sweep(const Design& design, const CommandLine& commandLine, Notation notation, std::ostream& out,
          std::ostream& err, const Session& session) {
  const std::uint64_t total = GridSize(design.sweep);
  const PointRange range = commandLine.shard
                               ? ShardRange(total, commandLine.shard->part, commandLine.shard->parts)
                               : PointRange{0, total};
  const std::uint64_t count = range.end - range.begin;
  if (!commandLine.shard || commandLine.shard->part == 1) {
    std::vector<std::string_view> names;
    for (const SweepAxis& axis : design.sweep) names.push_back(axis.name);
    out << BeforeLineEnd(SweepHeader(names), commandLine.exact ? ExactHeaderCells() : "");
  }

  ProgressLine progress(err, ShowsProgress(commandLine, session), count, "points");
  auto row = [&](std::uint64_t i) {
    const std::vector<long double> point = GridPoint(design.sweep, range.begin + i);
    const DriveParameters p = AtPoint(design.parameters, design.sweep, point);
    const DesignOutcome outcome = EvaluateDesign(p);
    std::string text = SweepRow(point, outcome, notation);
    if (!commandLine.exact) return text;
    return BeforeLineEnd(std::move(text), ExactCells(outcome.results, ExactReference(p, outcome), notation));
  };
  std::chrono::steady_clock::time_point flushed{};
  auto write = [&](std::string_view rows, std::uint64_t written) {
    out << rows;
    const auto now = std::chrono::steady_clock::now();
    if (now - flushed >= FlushInterval) {
      out.flush();
      flushed = now;
    }
    progress.Update(written);
  };
  const std::uint64_t written =
      StreamInOrder(count, commandLine.jobs.value_or(DefaultJobs()), row, write, session.stop);
  out.flush();
  progress.Erase();
  if (written < count) {
    err << "kelvor-calc: stopped; " << written << " of " << count << " rows written\n";
    return ExitStopped;
  }
  return ExitCalculated;
}

// A text as one shell word: as it is when it holds only characters a shell leaves alone, otherwise in single
// quotes with each single quote written '\''.
std::string ShellWord(std::string_view text) {
  const bool plain = !text.empty() && std::ranges::all_of(text, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::string_view("+-.=_/:,").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(text);
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string Results(const DriveResults& results, const CommandLine& commandLine, Notation notation) {
  return commandLine.csv ? CsvResults(results, notation) : PlainResults(results, notation);
}

int Optimize(const Design& design, const CommandLine& commandLine, Notation notation, std::ostream& out,
             std::ostream& err, const Session& session) {
  ProgressLine progress(err, ShowsProgress(commandLine, session), MostEvaluations(design.varied.size()),
                        "designs");
  const OptimiseAnswer answer = Optimise(
      design, *commandLine.objective, commandLine.jobs.value_or(DefaultJobs()),
      [&](std::uint64_t evaluations) { progress.Update(evaluations); }, session.stop);
  progress.Erase();
  const std::string evaluated = std::to_string(answer.evaluations);
  if (!answer.found) {
    err << (answer.stopped ? "kelvor-calc: stopped before a feasible design was found; "
                           : "kelvor-calc: no feasible design found: ")
        << "each of the " << evaluated << " designs evaluated broke a rule, faulted or broke a limit\n";
    return answer.stopped ? ExitStopped : ExitNoFeasibleDesign;
  }

  // The inputs the command line named, then the varied ones' answers, in the window's order.
  std::string arguments;
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    std::optional<std::string> text = commandLine.texts[i];
    for (std::size_t v = 0; v < commandLine.varied.size(); ++v) {
      if (commandLine.varied[v].input == i) text = answer.texts[v];
    }
    if (text)
      arguments.append(arguments.empty() ? "" : " ")
          .append(ShellWord(std::string(FormInputs[i].name) + "=" + *text));
  }
  const std::string results = Results(answer.results, commandLine, notation);
  out << arguments << '\n';
  if (commandLine.exact) {
    DesignOutcome outcome;
    outcome.results = answer.results;
    out << WithExactResults(results, answer.parameters, outcome, commandLine.csv, notation);
  } else {
    out << results;
  }
  out << "designs evaluated: " << evaluated << '\n';
  if (answer.stopped) {
    err << "kelvor-calc: stopped after " << evaluated << " designs; the best found so far is shown\n";
    return ExitStopped;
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
  const std::string usual = Results(outcome.results, commandLine, notation);
  out << (commandLine.exact ? WithExactResults(usual, design.parameters, outcome, commandLine.csv, notation)
                            : usual);
  return ExitCalculated;
}

}  // namespace

int RunKelvorCalc(std::span<const std::string_view> arguments, std::ostream& out, std::ostream& err,
                  const Session& session) {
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
    if (!design.sweep.empty()) return Sweep(design, commandLine, notation, out, err, session);
    if (commandLine.objective) return Optimize(design, commandLine, notation, out, err, session);
    return Calculate(design, commandLine, notation, out, err);
  } catch (const UsageError& error) {
    err << "kelvor-calc: " << error.what() << '\n' << UsageLine << '\n';
    return ExitBadText;
  } catch (const ConversionError& error) {
    err << error.what() << ".\n";
    return ExitBadText;
  } catch (const FloatingPointError& error) {  // a sweep point that cannot be formed
    err << error.what() << ".\n";
    return ExitFloatingPoint;
  }
}

}  // namespace kelvor::cli
