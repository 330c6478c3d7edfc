#include "cli/command_line.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace kelvor::cli {
namespace {

using study::InputUse;
using study::Quoted;

// The options whose value may follow them as the next argument.
constexpr std::string_view OptionsWithValues[] = {"--jobs", "--sweep", "--shard", "--maximize", "--minimize",
                                                  "--vary", "--limit", "--trace", "--figures"};

// The checks of options that go together only in some ways.
void CheckCombination(const CommandLine& c) {
  if (c.shard && c.sweeps.empty()) throw UsageError("--shard splits a sweep's points: give --sweep");
  if (c.objective && !c.sweeps.empty()) throw UsageError("an optimiser cannot be combined with --sweep");
  if (!c.objective && !c.varied.empty()) throw UsageError("--vary needs --maximize or --minimize");
  if (!c.objective && !c.limits.empty()) throw UsageError("--limit needs --maximize or --minimize");
  if (c.trace && !c.motion) throw UsageError("--trace needs --motion");
  if (c.trace && (!c.sweeps.empty() || c.objective)) {
    throw UsageError("--trace writes the time series of one run: not with --sweep, --maximize or --minimize");
  }
}

}  // namespace

study::SweepRequest CommandLine::Sweep() const {
  return {inputs, sweeps, shard, figures, exact};
}

study::SearchRequest CommandLine::Search() const {
  return {inputs, objective, varied, limits, figures, exact};
}

study::MotionRequest CommandLine::Motion() const {
  return {inputs, exact, csv || trace.has_value()};
}

study::DesignRequest CommandLine::Design() const {
  return {inputs, figures, exact};
}

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine commandLine;
  study::InputUses uses;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // An option's value follows it, as "--jobs 4", or is joined to it, as "--jobs=4".
    auto optionValue = [&](std::string_view option) -> std::optional<std::string_view> {
      if (argument == option) {
        if (i + 1 == arguments.size()) throw UsageError(std::string(option) + " needs a value");
        return arguments[++i];
      }
      if (argument.starts_with(option) && argument.size() > option.size() && argument[option.size()] == '=') {
        return argument.substr(option.size() + 1);
      }
      return std::nullopt;
    };
    auto setGoal = [&](study::Goal goal, std::string_view result) {
      if (commandLine.objective) throw UsageError("only one --maximize or --minimize can be given");
      commandLine.objective = study::ObjectiveRequest::Named(goal, result);
    };

    if (argument == "--csv") {
      commandLine.csv = true;
    } else if (argument == "--full") {
      commandLine.full = true;
    } else if (argument == "--exact") {
      commandLine.exact = true;
    } else if (argument == "--quiet") {
      commandLine.quiet = true;
    } else if (const auto jobs = optionValue("--jobs")) {
      if (commandLine.jobs) throw UsageError("--jobs is given twice");
      commandLine.jobs = study::ReadJobs(*jobs);
    } else if (const auto sweep = optionValue("--sweep")) {
      study::AxisRequest request = study::AxisRequest::FromText(*sweep);
      uses.Use(request.input, InputUse::Swept);
      commandLine.sweeps.push_back(std::move(request));
    } else if (const auto shard = optionValue("--shard")) {
      if (commandLine.shard) throw UsageError("--shard is given twice");
      commandLine.shard = study::Shard::FromText(*shard);
    } else if (const auto maximize = optionValue("--maximize")) {
      setGoal(study::Goal::Maximize, *maximize);
    } else if (const auto minimize = optionValue("--minimize")) {
      setGoal(study::Goal::Minimize, *minimize);
    } else if (const auto vary = optionValue("--vary")) {
      study::RangeRequest request = study::RangeRequest::FromText(*vary);
      uses.Use(request.input, InputUse::Varied);
      study::CheckVariedCount(commandLine.varied.size() + 1);
      commandLine.varied.push_back(std::move(request));
    } else if (const auto limit = optionValue("--limit")) {
      commandLine.limits.push_back(study::LimitRequest::FromText(*limit));
    } else if (argument == "--motion") {
      commandLine.motion = true;
      commandLine.figures.all = true;
    } else if (const auto trace = optionValue("--trace")) {
      if (commandLine.trace) throw UsageError("--trace is given twice");
      if (trace->empty()) throw UsageError("--trace needs a file's name");
      commandLine.trace = std::string(*trace);
    } else if (const auto figures = optionValue("--figures")) {
      if (!commandLine.figures.listed.empty()) throw UsageError("--figures is given twice");
      commandLine.figures.listed = study::FigurePlaces(*figures);
    } else if (argument.starts_with("-")) {
      throw UsageError("unknown option " + Quoted(argument));
    } else {
      const std::size_t equals = argument.find('=');
      if (equals == 0 || equals == std::string_view::npos) {
        throw UsageError(Quoted(argument) + " is not NAME=TEXT");
      }
      const std::size_t input = study::InputPlace(argument.substr(0, equals));
      uses.Use(input, InputUse::Given);
      const std::string_view text = argument.substr(equals + 1);
      if (input == study::WaveformPlace) {
        commandLine.inputs.supply = study::SupplyRequest::FromText(text);
      } else {
        commandLine.inputs.Give(input, study::NumberInput::Text(text));
      }
    }
  }
  CheckCombination(commandLine);
  // The request's own checks, before any text is read.
  if (!commandLine.sweeps.empty()) {
    commandLine.Sweep().Check();
  } else if (commandLine.objective) {
    commandLine.Search().Check();
  } else if (!commandLine.motion) {
    commandLine.Design().Check();
  }
  return commandLine;
}

bool NamesOption(std::span<const std::string_view> arguments, std::string_view option) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == option) return true;
    if (std::ranges::find(OptionsWithValues, arguments[i]) != std::end(OptionsWithValues)) ++i;
  }
  return false;
}

}  // namespace kelvor::cli
