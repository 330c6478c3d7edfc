#include "cli/motion_mode.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/exact_columns.h"
#include "cli/figure_columns.h"
#include "cli/run.h"
#include "design/evaluate_design.h"
#include "design/rules_accuracy.h"
#include "study/force_tables.h"

namespace kelvor::cli {
namespace {

// Samples written at a time: whole lines, with a look at the stop flag between them.
constexpr std::size_t SeriesChunk = 1024;

bool SweepsOrVaries(const CommandLine& commandLine, std::size_t place) {
  return std::ranges::any_of(commandLine.sweeps, [&](const SweepRequest& r) { return r.input == place; }) ||
         std::ranges::any_of(commandLine.varied, [&](const VaryRequest& r) { return r.input == place; });
}

// Writes the header and the series' samples, each a row, until a stop is requested; the rows written say how
// far it got.
void WriteSeries(Output& out, const motion::MotionSeries& series, Notation notation) {
  out.Write(SeriesHeader());
  std::vector<std::string> rows;
  for (std::size_t j = 0; j < series.t.size(); ++j) {
    rows.push_back(SeriesLines(series, j, j + 1, notation));
    if (rows.size() == SeriesChunk || j + 1 == series.t.size()) {
      out.WriteRows(rows);
      rows.clear();
      out.Flush();
      if (out.Stop().Requested()) return;
    }
  }
  out.Flush();
}

// The series into the file at `path`, created or emptied first; a failure names the file.
class TraceFile {
 public:
  TraceFile(const std::string& path, const study::StopToken& stop) : path_(path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) throw WriteError(path + ": " + std::strerror(errno));
    out_.emplace(fd, -1, stop);
  }
  // The samples written.
  std::uint64_t Write(const motion::MotionSeries& series, Notation notation) {
    try {
      WriteSeries(*out_, series, notation);
      out_->Close();
    } catch (const WriteError& error) {
      throw WriteError(path_ + ": " + error.what());
    }
    return out_->RowsWritten();
  }

 private:
  std::string path_;
  std::optional<Output> out_;
};

int Stopped(Output& output, std::string_view what) {
  output.Error("kelvor-calc: stopped; " + std::string(what) + "\n");
  return ExitStopped;
}

}  // namespace

std::optional<study::MotionPlan> MotionPlanOf(const Design& design, const CommandLine& commandLine) {
  if (!commandLine.UsesMotion()) return std::nullopt;
  study::MotionPlan plan;
  plan.inputs = design.motion;
  plan.source =
      commandLine.exact && !commandLine.objective ? motion::ForceSource::Exact : motion::ForceSource::Rules;
  plan.need = study::NeedOf(AskedFigures(commandLine));
  return plan;
}

std::optional<std::string> RejectedMotionInput(const Design& design, const CommandLine& commandLine) {
  for (std::size_t place = MotionInputPlace; place < WaveformPlace; ++place) {
    if (SweepsOrVaries(commandLine, place)) return std::nullopt;  // checked design by design
  }
  const bool run = study::NeedOf(AskedFigures(commandLine)) == motion::FigureNeed::Run;
  DriveParameters start = design.parameters;
  // dz and f: no matter, or checked design by design.
  if (!run || SweepsOrVaries(commandLine, 4)) start.dz = 0;
  if (!run || SweepsOrVaries(commandLine, 11)) start.f = 0;
  static_assert(FormInputs[4].field == &DriveParameters::dz && FormInputs[11].field == &DriveParameters::f);
  if (auto rejected = motion::ValidateMotionInputs(design.motion, start)) return std::string(*rejected);
  return std::nullopt;
}

int MotionNotDone(const motion::MotionOutcome& outcome, Output& output) {
  switch (outcome.kind) {
    case motion::MotionOutcome::Kind::Stopped:
      return Stopped(output, "nothing written");
    case motion::MotionOutcome::Kind::InputRejected:
      output.Error("kelvor-calc: " + outcome.message + "\n");
      return ExitBadText;
    case motion::MotionOutcome::Kind::Failed:
    case motion::MotionOutcome::Kind::Done:
      break;
  }
  output.Error("kelvor-calc: the motion could not be followed: " + outcome.message + "\n");
  return ExitMotionFailed;
}

std::string WithFigures(const std::string& usual, const motion::MotionFigures& figures,
                        const std::vector<const motion::MotionFigureRow*>& which, bool csv,
                        Notation notation) {
  if (!csv) return usual + FigureLines(figures, which, notation);
  motion::MotionOutcome done;
  done.figures = figures;
  const std::size_t headerEnd = usual.find('\n') + 1;
  return BeforeLineEnd(usual.substr(0, headerEnd), FigureHeaderCells(which, false)) +
         BeforeLineEnd(usual.substr(headerEnd), FigureCells(done, which, notation, false));
}

int MotionMode(const Design& design, const CommandLine& commandLine, Notation notation, Output& output) {
  const DesignOutcome outcome = EvaluateDesign(design.parameters);
  if (const auto status = NotCalculated(outcome, output)) return *status;
  if (auto rejected = motion::RejectedInput(design.parameters, design.motion)) {
    output.Error("kelvor-calc: " + *rejected + "\n");
    return ExitBadText;
  }
  std::optional<TraceFile> trace;
  if (commandLine.trace) trace.emplace(*commandLine.trace, output.Stop());

  const study::RunControl control{commandLine.jobs.value_or(0), output.Stop()};
  const motion::ForceSource source =
      commandLine.exact ? motion::ForceSource::Exact : motion::ForceSource::Rules;
  const motion::ForceTableOutcome table = study::MakeForceTableOnThreads(
      design.parameters, design.motion.stroke, static_cast<int>(design.motion.table_points), source, control);
  if (table.kind == motion::ForceConstants::Kind::Stopped) return Stopped(output, "nothing written");
  if (!table.table) {
    output.Error("kelvor-calc: the motion could not be followed: " + table.message + "\n");
    return ExitMotionFailed;
  }
  const bool keepSeries = commandLine.csv || trace;
  const motion::MotionOutcome ran = motion::RunMotion(design.parameters, design.motion, *table.table, source,
                                                      keepSeries, output.Stop().Flag(), &outcome.results);
  if (ran.kind != motion::MotionOutcome::Kind::Done) return MotionNotDone(ran, output);
  if (output.Stop().Requested()) return Stopped(output, "nothing written");

  const motion::MotionSeries& series = ran.run->series;
  const std::string samples = std::to_string(series.t.size());
  if (trace) {
    const std::uint64_t written = trace->Write(series, notation);
    if (written < series.t.size()) {
      return Stopped(
          output, std::to_string(written) + " of " + samples + " samples written to " + *commandLine.trace);
    }
  }
  if (!commandLine.csv) {
    output.Write(FigureLines(ran.figures, AskedFigures(commandLine), notation) +
                 EnergyLine(ran.run->energy, notation));
  } else {
    WriteSeries(output, series, notation);
    if (output.RowsWritten() < series.t.size()) {
      return Stopped(output, std::to_string(output.RowsWritten()) + " of " + samples + " samples written");
    }
  }
  output.Flush();
  WarnIfOff(RulesMayBeOff(design.parameters, outcome.results), commandLine, output);
  return ExitCalculated;
}

}  // namespace kelvor::cli
