#include "cli/study_modes.h"

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/help.h"
#include "cli/run.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "study/front.h"
#include "study/front_request.h"
#include "study/tolerance.h"
#include "study/tolerance_request.h"
#include "study/warnings.h"

namespace kelvor::cli {
namespace {

study::RunControl ControlOf(const CommandLine& commandLine, const Output& output) {
  return {commandLine.jobs.value_or(0), output.Stop()};
}

std::optional<int> Rejected(const std::optional<std::string>& rejected, Output& output) {
  if (!rejected) return std::nullopt;
  output.Error("kelvor-calc: " + *rejected + "\n");
  return ExitBadText;
}

void CountOff(std::uint64_t mayBeOff, std::uint64_t of, std::string_view what, const CommandLine& commandLine,
              Output& output) {
  if (mayBeOff == 0 || commandLine.quiet) return;
  output.Error("kelvor-calc: warning: " + study::CountOffText(mayBeOff, of, what) + "\n");
}

// A value's cell: its text, or empty where it has none.
std::string Cell(const std::optional<long double>& value, Notation notation) {
  return value ? ResultText(*value, notation) : std::string();
}

}  // namespace

int FrontMode(const CommandLine& commandLine, Notation notation, Output& output) {
  const study::FrontRequest request = commandLine.Front();
  const study::FrontStudy study = study::ReadFront(request);
  if (const auto status = Rejected(study.rejected, output)) return *status;
  const study::FrontProblem& problem = study.problem;
  output.StartProgress(study::MostFrontEvaluations(problem), "designs", commandLine.quiet);
  const study::FrontAnswer answer =
      study::Front(problem, ControlOf(commandLine, output),
                   [&](std::uint64_t evaluations) { output.Progress(evaluations); });
  output.EndProgress();
  const std::string evaluated = std::to_string(answer.evaluations);
  if (answer.designs.empty()) {
    output.Error(std::string(answer.stopped ? "kelvor-calc: stopped before a feasible design was found; "
                                            : "kelvor-calc: no feasible design found: ") +
                 "each of the " + evaluated + " designs evaluated broke a rule, faulted or broke a limit\n");
    return answer.stopped ? ExitStopped : ExitNoFeasibleDesign;
  }

  std::string header;
  for (const study::VariedInput& input : problem.search.varied) header.append(input.name).append(",");
  for (const study::FrontGoal& goal : problem.goals) header.append(study::GoalName(goal)).append(",");
  for (const FormResult& result : FormResults) header.append(result.name).append(",");
  for (const motion::MotionFigureRow* figure : study.figures) header.append(figure->name).append(",");
  header.append("arguments\n");
  std::vector<std::string> rows;
  for (const study::FrontDesign& design : answer.designs) {
    std::string row;
    for (const std::string& text : design.texts) row.append(CsvCell(text)).append(",");
    for (const long double goal : design.goals) row.append(ResultText(goal, notation)).append(",");
    for (const FormResult& result : FormResults)
      row.append(ResultText(design.results.*result.field, notation)).append(",");
    for (const motion::MotionFigureRow* figure : study.figures) {
      const bool done = design.motion && design.motion->kind == motion::MotionOutcome::Kind::Done;
      row.append(done ? Cell(design.motion->figures.*figure->field, notation) : "").append(",");
    }
    row.append(CsvCell(study::AnswerArguments(request.search, design.texts))).append("\n");
    rows.push_back(std::move(row));
  }
  output.Write(header);
  output.WriteRows(rows);
  output.Flush();

  std::string reference;
  for (std::size_t g = 0; g < problem.goals.size(); ++g) {
    reference.append(g == 0 ? "" : ", ")
        .append(study::GoalName(problem.goals[g]))
        .append("=")
        .append(ResultText(answer.reference[g], notation));
  }
  output.Error("kelvor-calc: a front of " + std::to_string(answer.designs.size()) + " designs from " +
               evaluated + " evaluated; hypervolume " + ResultText(answer.hypervolume, notation) +
               " against the reference point " + reference + "\n");
  if (answer.stopped) {
    output.Error("kelvor-calc: stopped; the front of the designs evaluated so far is shown\n");
    return ExitStopped;
  }
  CountOff(answer.mayBeOff, answer.evaluations, "designs evaluated", commandLine, output);
  return ExitCalculated;
}

int ToleranceMode(const CommandLine& commandLine, Notation notation, Output& output) {
  const study::TolerancesRequest request = commandLine.Tolerances();
  const study::ToleranceStudy study = study::ReadTolerances(request);
  if (const auto status = Rejected(study.rejected, output)) return *status;
  const study::TolerancePlan& plan = study.plan;
  output.StartProgress(plan.samples, "samples", commandLine.quiet);
  const study::ToleranceAnswer answer = study::Tolerances(plan, ControlOf(commandLine, output),
                                                          [&](std::uint64_t done) { output.Progress(done); });
  output.EndProgress();
  if (answer.stopped) {
    output.Error("kelvor-calc: stopped after " + std::to_string(answer.samples) + " of " +
                 std::to_string(plan.samples) + " samples; nothing written\n");
    return ExitStopped;
  }

  std::string limits;
  for (const study::ResultLimit& limit : plan.limits) {
    limits.append(limits.empty() ? "" : ", ")
        .append(limit.name)
        .append(limit.relation == study::Relation::AtMost ? "<=" : ">=")
        .append(ShortestText(limit.value));
  }
  std::string text;
  if (commandLine.csv) {
    text = "name,count,mean,sd,p1,p50,p99,low,high\n";
    for (std::size_t r = 0; r < plan.results.size(); ++r) {
      const study::Spread1D& s = answer.spreads[r];
      text.append(plan.results[r].name).append(",").append(std::to_string(s.count));
      if (s.count > 0) {
        for (const long double v : {s.mean, s.deviation, s.p1, s.p50, s.p99})
          text.append(",").append(ResultText(v, notation));
      } else {
        text.append(",,,,,");
      }
      text.append(",,\n");
    }
    if (answer.yield) {
      text.append("yield,").append(std::to_string(answer.yield->of)).append(",");
      text.append(ResultText(answer.yield->share, notation)).append(",,,,,");
      text.append(ResultText(answer.yield->low, notation))
          .append(",")
          .append(ResultText(answer.yield->high, notation));
      text.append("\n");
    }
  } else {
    text = std::to_string(answer.samples) + " samples, " + std::to_string(answer.calculated) +
           " of them calculated\n";
    text += PadRight("", 10) + PadRight("mean", 14) + PadRight("sd", 14) + PadRight("p1", 14) +
            PadRight("p50", 14) + "p99\n";
    for (std::size_t r = 0; r < plan.results.size(); ++r) {
      const study::Spread1D& s = answer.spreads[r];
      text += PadRight(plan.results[r].name, 10);
      if (s.count == 0) {
        text += "none\n";
        continue;
      }
      text += PadRight(ResultText(s.mean, notation), 14) + PadRight(ResultText(s.deviation, notation), 14) +
              PadRight(ResultText(s.p1, notation), 14) + PadRight(ResultText(s.p50, notation), 14) +
              ResultText(s.p99, notation) + "\n";
    }
    if (answer.yield) {
      text += "yield within " + limits + ": " + ResultText(answer.yield->share, notation) + " (" +
              std::to_string(answer.yield->within) + " of " + std::to_string(answer.yield->of) +
              " samples; 95 % interval " + ResultText(answer.yield->low, notation) + " to " +
              ResultText(answer.yield->high, notation) + ")\n";
    }
  }
  output.Write(text);
  output.Flush();
  CountOff(answer.mayBeOff, answer.calculated, "samples", commandLine, output);
  return ExitCalculated;
}

int SensitivityMode(const CommandLine& commandLine, Notation notation, Output& output) {
  const study::SensitivityRequest request = commandLine.Sensitivity();
  const study::SensitivityStudy study = study::ReadSensitivity(request);
  if (const auto status = Rejected(study.rejected, output)) return *status;
  const study::SensitivityPlan& plan = study.plan;
  const study::SensitivityAnswer answer = study::Sensitivities(plan, ControlOf(commandLine, output));
  if (answer.stopped) {
    output.Error("kelvor-calc: stopped; nothing written\n");
    return ExitStopped;
  }
  std::string text;
  const std::size_t width = notation == Notation::Full ? 28 : 11;
  if (commandLine.csv) {
    text = "result";
    for (const study::SensitivityInput& input : plan.inputs) text.append(",").append(input.name);
    text += "\n";
    for (std::size_t r = 0; r < plan.results.size(); ++r) {
      text.append(plan.results[r].name);
      for (const auto& e : answer.elasticities[r]) text.append(",").append(Cell(e, notation));
      text += "\n";
    }
    for (const auto& [label, values] :
         {std::pair{"mu*:", &answer.muStar}, std::pair{"sigma:", &answer.sigma}}) {
      for (std::size_t r = 0; r < values->size(); ++r) {
        text.append(label).append(plan.results[r].name);
        for (const study::SensitivityInput& input : plan.inputs) {
          text.append(",");
          for (std::size_t k = 0; k < plan.screened.size(); ++k) {
            if (plan.screened[k].name == input.name) text.append(Cell((*values)[r][k], notation));
          }
        }
        text += "\n";
      }
    }
  } else {
    text = "Elasticities d ln(result) / d ln(input) at the design (relative step 2^-21):\n";
    text += PadRight("", 10);
    for (const study::SensitivityInput& input : plan.inputs) text += PadRight(input.name, width);
    text += "\n";
    for (std::size_t r = 0; r < plan.results.size(); ++r) {
      text += PadRight(plan.results[r].name, 10);
      for (const auto& e : answer.elasticities[r])
        text += PadRight(e ? ResultText(*e, notation) : "-", width);
      text += "\n";
    }
    if (!plan.screened.empty()) {
      text += "\nScreening over the tolerances (Morris, " + std::to_string(plan.trajectories) +
              " trajectories): mu* / sigma of each result's change across an input's whole tolerance:\n";
      text += PadRight("", 10);
      for (const study::ToleratedInput& input : plan.screened) text += PadRight(input.name, 2 * width);
      text += "\n";
      for (std::size_t r = 0; r < plan.results.size(); ++r) {
        text += PadRight(plan.results[r].name, 10);
        for (std::size_t k = 0; k < plan.screened.size(); ++k) {
          text += PadRight(Cell(answer.muStar[r][k], notation) + " / " + Cell(answer.sigma[r][k], notation),
                           2 * width);
        }
        text += "\n";
      }
    }
  }
  output.Write(text);
  output.Flush();
  return ExitCalculated;
}

}  // namespace kelvor::cli
