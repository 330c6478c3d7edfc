#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "design/numeric_text.h"
#include "study/coil_sums_cache.h"

namespace kelvor::cli {
namespace {

// The options whose value may follow them as the next argument.
constexpr std::string_view OptionsWithValues[] = {"--jobs",     "--sweep", "--shard", "--maximize",
                                                  "--minimize", "--vary",  "--limit"};

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.append("'").append(text).append("'");
  return quoted;
}

template <typename Row>
std::string NamesOf(std::span<const Row> rows) {
  std::string names;
  for (const Row& row : rows) names.append(names.empty() ? "" : " ").append(row.name);
  return names;
}

std::size_t InputPlace(std::string_view name) {
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    if (FormInputs[i].name == name) return i;
  }
  throw UsageError("unknown input " + Quoted(name) + "; the inputs are " + NamesOf<FormInput>(FormInputs));
}

std::size_t ResultPlace(std::string_view name) {
  for (std::size_t i = 0; i < FormResults.size(); ++i) {
    if (FormResults[i].name == name) return i;
  }
  throw UsageError("unknown result " + Quoted(name) + "; the results are " +
                   NamesOf<FormResult>(FormResults));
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

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// NAME=FROM:TO:COUNT, NAME=FROM:TO:COUNT:log or NAME=V1,V2,...
SweepRequest ReadSweepRequest(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::string_view value = equals == std::string_view::npos ? "" : text.substr(equals + 1);
  const std::vector<std::string_view> range = Split(value, ':');
  const bool isList = range.size() == 1 && !value.empty();
  const bool isRange = range.size() == 3 || (range.size() == 4 && range[3] == "log");
  if (equals == 0 || equals == std::string_view::npos || !(isList || isRange)) {
    throw UsageError("--sweep takes NAME=FROM:TO:COUNT, NAME=FROM:TO:COUNT:log or NAME=V1,V2,..., not " +
                     Quoted(text));
  }
  SweepRequest request;
  request.input = InputPlace(text.substr(0, equals));
  if (isList) {
    request.spacing = study::Spacing::List;
    for (std::string_view valueText : Split(value, ',')) request.valueTexts.emplace_back(valueText);
    request.count = request.valueTexts.size();
    if (request.count > MaxSweepPoints) {
      throw UsageError("a swept input has at most " + std::to_string(MaxSweepPoints) + " points");
    }
    return request;
  }
  request.spacing = range.size() == 4 ? study::Spacing::Log : study::Spacing::Linear;
  request.fromText = range[0];
  request.toText = range[1];
  const auto count = WholeNumber(range[2], MaxSweepPoints);
  if (!count) {
    throw UsageError("the sweep's COUNT must be a whole number from 1 to " + std::to_string(MaxSweepPoints) +
                     ", not " + Quoted(range[2]));
  }
  request.count = static_cast<std::size_t>(*count);
  return request;
}

// K/N
Shard ReadShard(std::string_view text) {
  const std::vector<std::string_view> parts = Split(text, '/');
  const std::optional<std::uint64_t> part =
      parts.size() == 2 ? WholeNumber(parts[0], MaxGridPoints) : std::nullopt;
  const std::optional<std::uint64_t> of =
      parts.size() == 2 ? WholeNumber(parts[1], MaxGridPoints) : std::nullopt;
  if (!part || !of || *part > *of) {
    throw UsageError("--shard takes K/N, whole numbers with K from 1 to N, not " + Quoted(text));
  }
  return {*part, *of};
}

// NAME=LO:HI
VaryRequest ReadVaryRequest(std::string_view text) {
  const std::size_t equals = text.find('=');
  const std::vector<std::string_view> bounds =
      Split(equals == std::string_view::npos ? "" : text.substr(equals + 1), ':');
  if (equals == 0 || equals == std::string_view::npos || bounds.size() != 2) {
    throw UsageError("--vary takes NAME=LO:HI, not " + Quoted(text));
  }
  return {InputPlace(text.substr(0, equals)), std::string(bounds[0]), std::string(bounds[1])};
}

// RESULT<=VALUE or RESULT>=VALUE
LimitRequest ReadLimitRequest(std::string_view text) {
  const std::size_t at = text.find_first_of("<>");
  if (at == 0 || at == std::string_view::npos || at + 1 == text.size() || text[at + 1] != '=') {
    throw UsageError("--limit takes RESULT<=VALUE or RESULT>=VALUE, not " + Quoted(text));
  }
  return {ResultPlace(text.substr(0, at)),
          text[at] == '<' ? study::Relation::AtMost : study::Relation::AtLeast,
          std::string(text.substr(at + 2))};
}

unsigned ReadJobs(std::string_view text) {
  const auto jobs = WholeNumber(text, MaxJobs);
  if (!jobs) {
    throw UsageError("--jobs takes a whole number from 1 to " + std::to_string(MaxJobs) + ", not " +
                     Quoted(text));
  }
  return static_cast<unsigned>(*jobs);
}

// What the command line already does with an input, if anything: "given a text", "swept", "varied".
std::optional<std::string_view> UseOf(const CommandLine& commandLine, std::size_t input) {
  if (commandLine.texts[input]) return "given a text";
  for (const SweepRequest& sweep : commandLine.sweeps) {
    if (sweep.input == input) return "swept";
  }
  for (const VaryRequest& vary : commandLine.varied) {
    if (vary.input == input) return "varied";
  }
  return std::nullopt;
}

// Throws when `input`, about to be `use`d, is already used.
void CheckUnused(const CommandLine& commandLine, std::size_t input, std::string_view use) {
  const std::optional<std::string_view> earlier = UseOf(commandLine, input);
  if (!earlier) return;
  const std::string name = Quoted(FormInputs[input].name);
  if (*earlier == use) {
    throw UsageError("input " + name + " is " + std::string(use == "given a text" ? "given" : use) +
                     " twice");
  }
  // The uses are named in one order, whichever came first on the command line.
  const bool earlierFirst = *earlier == "swept" || use == "given a text";
  throw UsageError("input " + name + " is both " + std::string(earlierFirst ? *earlier : use) + " and " +
                   std::string(earlierFirst ? use : *earlier));
}

// The checks that need the whole command line.
void CheckCombination(const CommandLine& c) {
  if (c.sweeps.size() > 1) {
    std::uint64_t size = 1;
    for (const SweepRequest& sweep : c.sweeps) {
      if (size > MaxGridPoints / sweep.count) {
        throw UsageError("a grid has at most " + std::to_string(MaxGridPoints) + " points");
      }
      size *= sweep.count;
    }
  }
  if (c.shard && c.sweeps.empty()) throw UsageError("--shard splits a sweep's points: give --sweep");
  if (c.objective && !c.sweeps.empty()) throw UsageError("an optimiser cannot be combined with --sweep");
  if (!c.objective && !c.varied.empty()) throw UsageError("--vary needs --maximize or --minimize");
  if (!c.objective && !c.limits.empty()) throw UsageError("--limit needs --maximize or --minimize");
  if (c.objective && c.varied.empty()) throw UsageError("--maximize and --minimize need at least one --vary");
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
    auto setGoal = [&](study::Goal goal, std::string_view result) {
      if (commandLine.objective) throw UsageError("only one --maximize or --minimize can be given");
      commandLine.objective = Objective{goal, ResultPlace(result)};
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
      commandLine.jobs = ReadJobs(*jobs);
    } else if (const auto sweep = optionValue("--sweep")) {
      SweepRequest request = ReadSweepRequest(*sweep);
      CheckUnused(commandLine, request.input, "swept");
      commandLine.sweeps.push_back(std::move(request));
    } else if (const auto shard = optionValue("--shard")) {
      if (commandLine.shard) throw UsageError("--shard is given twice");
      commandLine.shard = ReadShard(*shard);
    } else if (const auto maximize = optionValue("--maximize")) {
      setGoal(study::Goal::Maximize, *maximize);
    } else if (const auto minimize = optionValue("--minimize")) {
      setGoal(study::Goal::Minimize, *minimize);
    } else if (const auto vary = optionValue("--vary")) {
      VaryRequest request = ReadVaryRequest(*vary);
      CheckUnused(commandLine, request.input, "varied");
      if (commandLine.varied.size() == MaxVariedInputs) {
        throw UsageError("at most " + std::to_string(MaxVariedInputs) + " inputs can be varied");
      }
      commandLine.varied.push_back(std::move(request));
    } else if (const auto limit = optionValue("--limit")) {
      commandLine.limits.push_back(ReadLimitRequest(*limit));
    } else if (argument.starts_with("-")) {
      throw UsageError("unknown option " + Quoted(argument));
    } else {
      const std::size_t equals = argument.find('=');
      if (equals == 0 || equals == std::string_view::npos) {
        throw UsageError(Quoted(argument) + " is not NAME=TEXT");
      }
      const std::size_t input = InputPlace(argument.substr(0, equals));
      CheckUnused(commandLine, input, "given a text");
      commandLine.texts[input] = std::string(argument.substr(equals + 1));
    }
  }
  CheckCombination(commandLine);
  return commandLine;
}

bool NamesOption(std::span<const std::string_view> arguments, std::string_view option) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == option) return true;
    if (std::ranges::find(OptionsWithValues, arguments[i]) != std::end(OptionsWithValues)) ++i;
  }
  return false;
}

Design ReadDesign(const CommandLine& commandLine) {
  Design design;
  design.sweep.resize(commandLine.sweeps.size());
  design.varied.resize(commandLine.varied.size());
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    const FormInput& input = FormInputs[i];
    long double& value = design.parameters.*input.field;
    const std::optional<std::string>& text = commandLine.texts[i];
    value = ParseNumber(text ? std::string_view(*text) : input.defaultText, '.');
    for (std::size_t s = 0; s < commandLine.sweeps.size(); ++s) {
      const SweepRequest& request = commandLine.sweeps[s];
      if (request.input != i) continue;
      study::SweepAxis& axis = design.sweep[s];
      axis.field = input.field;
      axis.name = input.name;
      axis.spacing = request.spacing;
      axis.count = request.count;
      if (request.spacing == study::Spacing::List) {
        for (const std::string& valueText : request.valueTexts)
          axis.values.push_back(ParseNumber(valueText, '.'));
      } else {
        axis.from = ParseNumber(request.fromText, '.');
        axis.to = ParseNumber(request.toText, '.');
      }
      if (request.spacing == study::Spacing::Log &&
          (axis.from == 0 || axis.to == 0 || std::signbit(axis.from) != std::signbit(axis.to))) {
        throw UsageError("a log sweep of " + Quoted(input.name) +
                         " needs FROM and TO of one sign, neither 0");
      }
      value = axis.Point(0);
    }
    for (std::size_t v = 0; v < commandLine.varied.size(); ++v) {
      const VaryRequest& request = commandLine.varied[v];
      if (request.input != i) continue;
      study::VariedInput& varied = design.varied[v];
      varied = {
          input.field,    input.name,    ParseNumber(request.loText, '.'), ParseNumber(request.hiText, '.'),
          request.loText, request.hiText};
      if (!(varied.lo < varied.hi)) {
        throw UsageError("--vary " + std::string(input.name) + " needs LO below HI, not " +
                         Quoted(request.loText + ":" + request.hiText));
      }
      value = varied.lo;
    }
  }
  for (const LimitRequest& request : commandLine.limits) {
    const FormResult& result = FormResults[request.result];
    design.limits.push_back(
        {result.field, result.name, request.relation, ParseNumber(request.valueText, '.')});
  }
  return design;
}

std::string PadRight(std::string_view text, std::size_t width) {
  std::string padded(text);
  while (padded.size() < width) padded += ' ';
  if (padded.size() == text.size()) padded += ' ';
  return padded;
}

std::string HelpText() {
  std::string help(UsageLine);
  help += "\n\n";
  help +=
      "Calculates one design of the moving-magnet actuator as the Kelvor window does, sweeps inputs over\n";
  help +=
      "a grid of points, or searches ranges of inputs for the design that maximises or minimises a result.\n";
  help += "Numbers are read as the window reads its fields, with the full stop as the decimal separator.\n\n";
  help += "Inputs (NAME, the window's default text, the window's label):\n";
  for (const FormInput& input : FormInputs) {
    help.append("  ").append(PadRight(input.name, 8)).append(PadRight(input.defaultText, 8));
    help.append(input.label).append("\n");
  }
  help += "\nResults: ";
  help += NamesOf<FormResult>(FormResults);
  help += " (turns, resistance, inductance, current, power, force,\n";
  help += "force per ampere, force per watt).\n";

  const std::string mostPoints = std::to_string(MaxSweepPoints);
  const std::string mostJobs = std::to_string(MaxJobs);
  help += "\nOptions:\n";
  const std::pair<std::string, std::string> options[] = {
      {"--sweep NAME=FROM:TO:COUNT", "COUNT points (1 to " + mostPoints + ") from FROM to TO at equal steps"},
      {"--sweep NAME=FROM:TO:COUNT:log", "COUNT points from FROM to TO at equal ratios"},
      {"--sweep NAME=V1,V2,...", "the points V1, V2, ... as given"},
      {"", "several --sweep: every combination, the first varying slowest; prints CSV,"},
      {"", "a column per swept input, then the results and the status of the row:"},
      {"", "ok, or what stopped it"},
      {"--shard K/N", "only the K-th of N contiguous parts of the points; the header only"},
      {"", "with K = 1, so the parts' outputs joined in order are the whole run's"},
      {"--maximize RESULT", "search the --vary ranges for the design with the largest RESULT"},
      {"--minimize RESULT", "... or the smallest"},
      {"--vary NAME=LO:HI",
       "an input the search varies, from LO to HI (1 to " + std::to_string(MaxVariedInputs) + " inputs)"},
      {"--limit RESULT<=VALUE", "a design is only feasible when RESULT <= VALUE (or >=); repeatable"},
      {"--csv", "the results as one CSV line under a header line"},
      {"--full", "the results with 21 significant digits instead of four"},
      {"--exact", "also L, I, P, F, K1 and K2 converged to 1e-6 (an independent computation"},
      {"", "agrees to about 1e-11), and the rules' relative difference from each"},
      {"", "(CSV and sweeps: columns L_exact, L_diff, ... K2_diff)"},
      {"--jobs N",
       "threads for a sweep or a search (1 to " + mostJobs + "; default: one per CPU it may use)"},
      {"--quiet", "no progress line and no accuracy warning on standard error"},
      {"--help", "this text"},
      {"--version", "the program's version"},
  };
  for (const auto& [option, text] : options)
    help.append("  ").append(PadRight(option, 32)).append(text + "\n");
  help +=
      "\nSweep points: with equal steps, point i of COUNT is FROM + (TO - FROM) * i / (COUNT - 1) in "
      "80-bit\n";
  help += "extended precision (where (TO - FROM) * i would overflow, FROM * (1 - t) + TO * t with\n";
  help += "t = i / (COUNT - 1)); with equal ratios, 10^(lg FROM + (lg TO - lg FROM) * i / (COUNT - 1)),\n";
  help += "for FROM and TO of one sign, a whole power of ten being the value the text 1eK reads to. The\n";
  help += "first point is FROM and the last is TO exactly, and every point lies between them; each point's\n";
  help += "column holds the shortest text that reads back to it.\n";
  help +=
      "\nCheap grids: nearly all of a point's time is its force integral, which reads only the magnet's "
      "and\n";
  help +=
      "the coils' inputs (D1 D2 h Br dz R1 R2 H s). A sweep or a search computes it once for each set of\n";
  help += "their values (up to " + std::to_string(study::CoilSumsCache::MostEntries) +
          " sets at a time, in any order of the axes) and shares it with every point\n";
  help +=
      "that has it, with the same results to the last bit, and with --exact their references likewise: D,\n";
  help += "Lambda, f and U are cheap to sweep. On 2 busy cores, 200 x 200 points over R2 and D took 2.7 s,\n";
  help += "40000 points over R2 alone about 6 minutes.\n";
  help +=
      "\nSearch: a global search of the ranges (DIRECT-L), then local refinements (COBYLA) from its best\n";
  help += "designs. A design that breaks a rule, faults or breaks a limit is infeasible. Prints the best\n";
  help += "design as NAME=TEXT arguments that reproduce it exactly, its results, and the number of designs\n";
  help += "evaluated; the same answer for any --jobs.\n";
  help +=
      "\nProgress (done, rate, time left) is shown on standard error when it is a terminal; when standard\n";
  help += "output is the same terminal, the line is erased before rows are written and drawn again after\n";
  help += "them. Rows are written as soon as no further row is ready. Ctrl+C or SIGTERM stops a run within\n";
  help +=
      "about half a second, even while the output waits on a reader: the rows written so far stay whole,\n";
  help += "and nothing is written half.\n";
  help +=
      "\nAccuracy: where a design's shape puts the rules' L or F more than 1 % from the converged values\n";
  help +=
      "(flat coils close together, a magnet's edge close to a coil), a warning on standard error says so\n";
  help +=
      "and suggests --exact; sweeps and searches count such designs at the end. Standard output and the\n";
  help += "exit status stay as they are.\n";
  help += "\nExit status: 0 calculated (a sweep also when some of its points were not); 1 a broken rule;\n";
  help += "2 a text that is not a number, or a usage error; 3 a floating-point fault; 4 no feasible design\n";
  help += "found; 5 the output could not be written (a full disk, a closed pipe): kelvor-calc stops at the\n";
  help += "first failed write; 6 an error inside kelvor-calc, such as running out of memory; 130 stopped\n";
  help += "by Ctrl+C or SIGTERM.\n";
  return help;
}

}  // namespace kelvor::cli
