#include "cli/options.h"

#include <charconv>
#include <cstdint>

#include "design/numeric_text.h"

namespace kelvor::cli {
namespace {

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.append("'").append(text).append("'");
  return quoted;
}

std::string InputNames() {
  std::string names;
  for (const FormInput& input : FormInputs) names.append(names.empty() ? "" : " ").append(input.name);
  return names;
}

std::size_t InputPlace(std::string_view name) {
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    if (FormInputs[i].name == name) return i;
  }
  throw UsageError("unknown input " + Quoted(name) + "; the inputs are " + InputNames());
}

// A plain whole number from 1 to `largest`: digits only, no sign, no blanks.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t largest) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > largest) {
    return std::nullopt;
  }
  return value;
}

// NAME=FROM:TO:COUNT
SweepRequest ReadSweepRequest(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::size_t firstColon = text.find(':', equals == std::string_view::npos ? 0 : equals);
  const std::size_t secondColon = text.find(':', firstColon == std::string_view::npos ? 0 : firstColon + 1);
  if (equals == 0 || equals == std::string_view::npos || firstColon == std::string_view::npos ||
      secondColon == std::string_view::npos || text.find(':', secondColon + 1) != std::string_view::npos) {
    throw UsageError("--sweep takes NAME=FROM:TO:COUNT, not " + Quoted(text));
  }
  SweepRequest request;
  request.input = InputPlace(text.substr(0, equals));
  request.fromText = text.substr(equals + 1, firstColon - equals - 1);
  request.toText = text.substr(firstColon + 1, secondColon - firstColon - 1);
  const std::string_view countText = text.substr(secondColon + 1);
  const auto count = WholeNumber(countText, MaxSweepPoints);
  if (!count) {
    throw UsageError("the sweep's COUNT must be a whole number from 1 to " + std::to_string(MaxSweepPoints) +
                     ", not " + Quoted(countText));
  }
  request.count = static_cast<std::size_t>(*count);
  return request;
}

unsigned ReadJobs(std::string_view text) {
  const auto jobs = WholeNumber(text, MaxJobs);
  if (!jobs) {
    throw UsageError("--jobs takes a whole number from 1 to " + std::to_string(MaxJobs) + ", not " +
                     Quoted(text));
  }
  return static_cast<unsigned>(*jobs);
}

UsageError SweptAndGiven(std::size_t input) {
  return UsageError("input " + Quoted(FormInputs[input].name) + " is both swept and given a text");
}

bool IsSwept(const CommandLine& commandLine, std::size_t input) {
  return commandLine.sweep && commandLine.sweep->input == input;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine commandLine;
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

    if (argument == "--csv") {
      commandLine.csv = true;
    } else if (argument == "--full") {
      commandLine.full = true;
    } else if (argument == "--exact") {
      commandLine.exact = true;
    } else if (const auto jobs = optionValue("--jobs")) {
      if (commandLine.jobs) throw UsageError("--jobs is given twice");
      commandLine.jobs = ReadJobs(*jobs);
    } else if (const auto sweep = optionValue("--sweep")) {
      if (commandLine.sweep) throw UsageError("only one --sweep can be given");
      SweepRequest request = ReadSweepRequest(*sweep);
      if (commandLine.texts[request.input]) throw SweptAndGiven(request.input);
      commandLine.sweep = std::move(request);
    } else if (argument.starts_with("-")) {
      throw UsageError("unknown option " + Quoted(argument));
    } else {
      const std::size_t equals = argument.find('=');
      if (equals == 0 || equals == std::string_view::npos) {
        throw UsageError(Quoted(argument) + " is not NAME=TEXT");
      }
      const std::size_t input = InputPlace(argument.substr(0, equals));
      if (IsSwept(commandLine, input)) throw SweptAndGiven(input);
      if (commandLine.texts[input]) {
        throw UsageError("input " + Quoted(FormInputs[input].name) + " is given twice");
      }
      commandLine.texts[input] = std::string(argument.substr(equals + 1));
    }
  }
  return commandLine;
}

Design ReadDesign(const CommandLine& commandLine) {
  Design design;
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    const FormInput& input = FormInputs[i];
    if (IsSwept(commandLine, i)) {
      const SweepRequest& request = *commandLine.sweep;
      SweepRange range;
      range.field = input.field;
      range.name = input.name;
      range.from = ParseNumber(request.fromText, '.');
      range.to = ParseNumber(request.toText, '.');
      range.count = request.count;
      design.parameters.*input.field = range.from;
      design.sweep = range;
    } else {
      const std::optional<std::string>& text = commandLine.texts[i];
      design.parameters.*input.field = ParseNumber(text ? std::string_view(*text) : input.defaultText, '.');
    }
  }
  return design;
}

std::string HelpText() {
  std::string help(UsageLine);
  help += "\n\n";
  help += "Calculates one design of the moving-magnet actuator as the Kelvor window does, or sweeps one\n";
  help += "input over a range. Numbers are read as the window reads its fields, with the full stop as the\n";
  help += "decimal separator.\n\n";
  help += "Inputs (NAME, the window's default text, the window's label):\n";
  for (const FormInput& input : FormInputs) {
    help += "  ";
    help.append(input.name).append(8 - input.name.size(), ' ');
    help.append(input.defaultText).append(8 - input.defaultText.size(), ' ');
    help.append(input.label).append("\n");
  }
  const std::string mostPoints = std::to_string(MaxSweepPoints);
  const std::string mostJobs = std::to_string(MaxJobs);
  help += "\nOptions:\n";
  help += "  --sweep NAME=FROM:TO:COUNT  COUNT points (1 to " + mostPoints +
          ") from FROM to TO at equal steps;\n";
  help +=
      "                              prints CSV, a row per point with its status: ok, or what stopped it\n";
  help += "  --csv                       the results as one CSV line under a header line\n";
  help += "  --full                      the results with 21 significant digits instead of four\n";
  help +=
      "  --exact                     also L, I, P, F, K1 and K2 converged to 1e-6, and the rules' relative\n";
  help += "                              difference from each (CSV: columns L_exact, L_diff, ... K2_diff)\n";
  help +=
      "  --jobs N                    threads for a sweep (1 to " + mostJobs + "; default: one per core)\n";
  help += "  --help                      this text\n";
  help += "  --version                   the program's version\n\n";
  help += "Exit status: 0 calculated (a sweep also when some of its points were not); 1 a broken rule;\n";
  help += "2 a text that is not a number, or a usage error; 3 a floating-point fault.\n";
  return help;
}

}  // namespace kelvor::cli
