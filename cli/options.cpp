#include "cli/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>
#include <variant>

#include "design/numeric_text.h"
#include "motion/waveform.h"
#include "study/coil_sums_cache.h"

namespace kelvor::cli {
namespace {

// The options whose value may follow them as the next argument.
constexpr std::string_view OptionsWithValues[] = {"--jobs", "--sweep", "--shard", "--maximize", "--minimize",
                                                  "--vary", "--limit", "--trace", "--figures"};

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

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::size_t InputPlace(std::string_view name) {
  for (std::size_t i = 0; i < InputPlaces; ++i) {
    if (InputName(i) == name) return i;
  }
  throw UsageError("unknown input " + Quoted(name) + "; the inputs are " + NamesOf<FormInput>(FormInputs) +
                   ", and the motion's " + NamesOf<motion::MotionInputRow>(motion::MotionInputRows) + " " +
                   std::string(motion::WaveformInputRow.name));
}

std::string FigureNames() {
  return NamesOf<motion::MotionFigureRow>(motion::MotionFigureRows);
}

std::size_t ResultPlace(std::string_view name) {
  for (std::size_t i = 0; i < FigurePlace + motion::MotionFigureRows.size(); ++i) {
    if (ResultName(i) == name) return i;
  }
  throw UsageError("unknown result " + Quoted(name) + "; the results are " +
                   NamesOf<FormResult>(FormResults) + ", and the motion's figures " + FigureNames());
}

// FIGURE,FIGURE,...: their places in MotionFigureRows.
std::vector<std::size_t> ReadFigures(std::string_view text) {
  std::vector<std::size_t> places;
  for (const std::string_view name : Split(text, ',')) {
    const motion::MotionFigureRow* row = motion::FigureRowNamed(name);
    if (row == nullptr)
      throw UsageError("unknown figure " + Quoted(name) + "; the figures are " + FigureNames());
    const auto place = static_cast<std::size_t>(row - motion::MotionFigureRows.data());
    if (std::ranges::find(places, place) != places.end())
      throw UsageError("--figures lists " + Quoted(name) + " twice");
    places.push_back(place);
  }
  return places;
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

// The place of an input that is a number, to be `use`d: swept or varied.
std::size_t NumericInputPlace(std::string_view name, std::string_view use) {
  const std::size_t place = InputPlace(name);
  if (place == WaveformPlace) {
    throw UsageError("the supply's shape " + Quoted(name) + " is a text: it cannot be " + std::string(use));
  }
  return place;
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
  request.input = NumericInputPlace(text.substr(0, equals), "swept");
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
  return {NumericInputPlace(text.substr(0, equals), "varied"), std::string(bounds[0]),
          std::string(bounds[1])};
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

// The text NAME=TEXT gave the input at `place`.
const std::optional<std::string>& TextOf(const CommandLine& commandLine, std::size_t place) {
  if (place < MotionInputPlace) return commandLine.texts[place];
  if (place < WaveformPlace) return commandLine.motionTexts[place - MotionInputPlace];
  return commandLine.waveform;
}

std::optional<std::string>& TextOf(CommandLine& commandLine, std::size_t place) {
  return const_cast<std::optional<std::string>&>(TextOf(std::as_const(commandLine), place));
}

// What the command line already does with an input, if anything: "given a text", "swept", "varied".
std::optional<std::string_view> UseOf(const CommandLine& commandLine, std::size_t input) {
  if (TextOf(commandLine, input)) return "given a text";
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
  const std::string name = Quoted(InputName(input));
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
  if (!c.UsesMotion()) {
    for (std::size_t place = MotionInputPlace; place < InputPlaces; ++place) {
      if (UseOf(c, place)) {
        throw UsageError(
            "input " + Quoted(InputName(place)) +
            " is the motion's: it needs --motion, --figures, or a figure as the goal or a limit");
      }
    }
  }
  if (c.trace && !c.motion) throw UsageError("--trace needs --motion");
  if (c.trace && (!c.sweeps.empty() || c.objective)) {
    throw UsageError("--trace writes the time series of one run: not with --sweep, --maximize or --minimize");
  }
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
    } else if (argument == "--motion") {
      commandLine.motion = true;
    } else if (const auto trace = optionValue("--trace")) {
      if (commandLine.trace) throw UsageError("--trace is given twice");
      if (trace->empty()) throw UsageError("--trace needs a file's name");
      commandLine.trace = std::string(*trace);
    } else if (const auto figures = optionValue("--figures")) {
      if (!commandLine.figures.empty()) throw UsageError("--figures is given twice");
      commandLine.figures = ReadFigures(*figures);
    } else if (argument.starts_with("-")) {
      throw UsageError("unknown option " + Quoted(argument));
    } else {
      const std::size_t equals = argument.find('=');
      if (equals == 0 || equals == std::string_view::npos) {
        throw UsageError(Quoted(argument) + " is not NAME=TEXT");
      }
      const std::size_t input = InputPlace(argument.substr(0, equals));
      CheckUnused(commandLine, input, "given a text");
      TextOf(commandLine, input) = std::string(argument.substr(equals + 1));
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

std::string_view InputName(std::size_t place) {
  if (place < MotionInputPlace) return FormInputs[place].name;
  if (place < WaveformPlace) return motion::MotionInputRows[place - MotionInputPlace].name;
  return motion::WaveformInputRow.name;
}

std::string_view ResultName(std::size_t place) {
  return place < FigurePlace ? FormResults[place].name : motion::MotionFigureRows[place - FigurePlace].name;
}

const motion::MotionFigureRow* FigureAt(std::size_t place) {
  return place < FigurePlace ? nullptr : &motion::MotionFigureRows[place - FigurePlace];
}

bool CommandLine::UsesMotion() const {
  return motion || !figures.empty() || (objective && objective->result >= FigurePlace) ||
         std::ranges::any_of(limits, [](const LimitRequest& limit) { return limit.result >= FigurePlace; });
}

Design ReadDesign(const CommandLine& commandLine) {
  Design design;
  design.sweep.resize(commandLine.sweeps.size());
  design.varied.resize(commandLine.varied.size());
  // Each number in its place: its text or default, then the ends of its sweep or its range.
  for (std::size_t place = 0; place < WaveformPlace; ++place) {
    const bool ofMotion = place >= MotionInputPlace;
    const std::string_view name = InputName(place);
    long double DriveParameters::*const field = ofMotion ? nullptr : FormInputs[place].field;
    const motion::MotionInputRow* const row =
        ofMotion ? &motion::MotionInputRows[place - MotionInputPlace] : nullptr;
    const auto set = [&](long double value) {
      if (ofMotion) {
        motion::SetMotionInput(design.motion, *row, value);
      } else {
        design.parameters.*field = value;
      }
    };
    const std::optional<std::string>& text = TextOf(commandLine, place);
    if (!ofMotion) {
      set(ParseNumber(text ? std::string_view(*text) : FormInputs[place].defaultText, '.'));
    } else if (text &&
               !(std::holds_alternative<std::optional<long double> motion::MotionInputs::*>(row->field) &&
                 *text == row->defaultText)) {
      set(ParseNumber(*text, '.'));  // the default word of an input the design fills in leaves it so
    }
    for (std::size_t s = 0; s < commandLine.sweeps.size(); ++s) {
      const SweepRequest& request = commandLine.sweeps[s];
      if (request.input != place) continue;
      study::SweepAxis& axis = design.sweep[s];
      axis.field = field;
      axis.motionInput = row;
      axis.name = name;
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
        throw UsageError("a log sweep of " + Quoted(name) + " needs FROM and TO of one sign, neither 0");
      }
      set(axis.Point(0));
    }
    for (std::size_t v = 0; v < commandLine.varied.size(); ++v) {
      const VaryRequest& request = commandLine.varied[v];
      if (request.input != place) continue;
      study::VariedInput& varied = design.varied[v];
      varied = {field,
                name,
                ParseNumber(request.loText, '.'),
                ParseNumber(request.hiText, '.'),
                request.loText,
                request.hiText,
                row};
      if (!(varied.lo < varied.hi)) {
        throw UsageError("--vary " + std::string(name) + " needs LO below HI, not " +
                         Quoted(request.loText + ":" + request.hiText));
      }
      set(varied.lo);
    }
  }
  if (commandLine.waveform) motion::SetWaveform(design.motion, *commandLine.waveform);
  for (const LimitRequest& request : commandLine.limits) {
    const motion::MotionFigureRow* figure = FigureAt(request.result);
    design.limits.push_back({figure == nullptr ? FormResults[request.result].field : nullptr,
                             ResultName(request.result), request.relation,
                             ParseNumber(request.valueText, '.'), figure});
  }
  return design;
}

std::vector<const motion::MotionFigureRow*> AskedFigures(const CommandLine& commandLine) {
  std::vector<bool> asked(motion::MotionFigureRows.size(), commandLine.motion && commandLine.figures.empty());
  for (const std::size_t figure : commandLine.figures) asked[figure] = true;
  if (commandLine.objective && commandLine.objective->result >= FigurePlace)
    asked[commandLine.objective->result - FigurePlace] = true;
  for (const LimitRequest& limit : commandLine.limits) {
    if (limit.result >= FigurePlace) asked[limit.result - FigurePlace] = true;
  }
  std::vector<const motion::MotionFigureRow*> figures;
  for (std::size_t f = 0; f < asked.size(); ++f) {
    if (asked[f]) figures.push_back(&motion::MotionFigureRows[f]);
  }
  return figures;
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

  help += "\nMotion inputs (NAME, default, unit, meaning; SI units, temperatures in C):\n";
  for (const motion::MotionInputRow& input : motion::MotionInputRows) {
    help.append("  ").append(PadRight(input.name, 14)).append(PadRight(input.defaultText, 15));
    help.append(PadRight(input.unit.empty() ? "-" : input.unit, 7)).append(input.meaning).append("\n");
  }
  const motion::MotionTextInputRow& waveform = motion::WaveformInputRow;
  help.append("  ").append(PadRight(waveform.name, 14)).append(PadRight(waveform.defaultText, 15));
  help.append(PadRight("-", 7)).append(waveform.meaning).append("\n");
  help += "\nFigures of the motion (NAME, unit, meaning):\n";
  for (const motion::MotionFigureRow& figure : motion::MotionFigureRows) {
    help.append("  ").append(PadRight(figure.name, 14)).append(PadRight(figure.unit, 11));
    help.append(figure.meaning).append("\n");
  }
  help +=
      "\nThe figures are asked for by --motion (all), by --figures, or as RESULT of --maximize, --minimize\n";
  help +=
      "and --limit; the motion's inputs may be named, swept and varied only then. Fmin and Fmean cost a\n";
  help += "force-constant table: table_points calculations of the design, made once for every design with\n";
  help += "the same magnet, coils, wire and stroke (a sweep of U, f, dz or a motion input reuses it), and\n";
  help +=
      "whose force integrals designs of another wire share; t10 ... z_phase a run of the motion as well\n";
  help += "(a few milliseconds); Km, tau_e and T_steady neither.\n";

  const std::string mostPoints = std::to_string(MaxSweepPoints);
  const std::string mostJobs = std::to_string(MaxJobs);
  help += "\nOptions:\n";
  const std::pair<std::string, std::string> options[] = {
      {"--sweep NAME=FROM:TO:COUNT", "COUNT points (1 to " + mostPoints + ") from FROM to TO at equal steps"},
      {"--sweep NAME=FROM:TO:COUNT:log", "COUNT points from FROM to TO at equal ratios"},
      {"--sweep NAME=V1,V2,...", "the points V1, V2, ... as given"},
      {"", "several --sweep: every combination, the first varying slowest; prints CSV,"},
      {"", "a column per swept input, then the results and the status of the row:"},
      {"", "ok, or what stopped it; with figures, a column for each and the motion's"},
      {"", "status (motion_status) after them"},
      {"--shard K/N", "only the K-th of N contiguous parts of the points; the header only"},
      {"", "with K = 1, so the parts' outputs joined in order are the whole run's"},
      {"--maximize RESULT", "search the --vary ranges for the design with the largest RESULT"},
      {"--minimize RESULT", "... or the smallest"},
      {"--vary NAME=LO:HI",
       "an input the search varies, from LO to HI (1 to " + std::to_string(MaxVariedInputs) + " inputs)"},
      {"--limit RESULT<=VALUE", "a design is only feasible when RESULT <= VALUE (or >=); repeatable"},
      {"--motion", "the design in motion from rest at dz, the coil without current: its"},
      {"", "figures, and the energy drawn and how much of it the solver left"},
      {"", "unaccounted for; with --sweep or a search, every figure of every design"},
      {"--trace FILE", "with --motion: the run's time series as CSV into FILE"},
      {"--figures FIGURE,...", "these figures too: after one design's results, as a sweep's columns,"},
      {"", "after the best design's results (in the order of the list above)"},
      {"--csv", "the results as one CSV line under a header line; with --motion, the run's"},
      {"", "time series (t,z,v,i,u,force,emf,power,T) in place of its figures"},
      {"--full", "the results with 21 significant digits instead of four"},
      {"--exact", "also L, I, P, F, K1 and K2 converged to 1e-6 (an independent computation"},
      {"", "agrees to about 1e-11), and the rules' relative difference from each"},
      {"", "(CSV and sweeps: columns L_exact, L_diff, ... K2_diff); the motion's force"},
      {"", "constants and operating point from them too (not in a search, whose designs"},
      {"", "are compared by the rules)"},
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
      "\nMotion: k(z), the force per ampere with the magnet at z, is tabulated at table_points positions\n";
  help += "over +-stroke (on every thread) and interpolated by a cubic spline; L di/dt = u - R(T) i - k v,\n";
  help += "m dv/dt = k i - spring (z - spring_rest) - damping v - load, end stops at +-stroke, and with\n";
  help += "heating C_th dT/dt = i^2 R(T) - (T - T_ambient) / R_th, solved by Dormand-Prince 5(4) in 80-bit\n";
  help +=
      "extended precision to the relative tolerance. The supply is the design's U and f: a sine of RMS U\n";
  help += "(f = 0: a step of U volts), a square wave of +-U, or the waveform file's volts drawn straight\n";
  help +=
      "between its samples. The times t10, t50 and t90 are those of 10, 50 and 90 % of the way from dz to\n";
  help +=
      "the stop first reached; z_amplitude and z_phase need a sine or square supply and a run of at least\n";
  help += "one period. A figure without a value (a stop never reached) is none, an empty cell, and in a\n";
  help += "search makes the design infeasible.\n";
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
  help += "2 a text that is not a number, a broken motion input or waveform file, or a usage error; 3 a\n";
  help +=
      "floating-point fault; 4 no feasible design found; 5 the output could not be written (a full disk,\n";
  help +=
      "a closed pipe): kelvor-calc stops at the first failed write; 6 an error inside kelvor-calc, such\n";
  help += "as running out of memory; 7 the motion could not be followed (the solver could not hold its\n";
  help += "tolerance, a force constant faulted or did not converge); 130 stopped by Ctrl+C or SIGTERM.\n";
  return help;
}

}  // namespace kelvor::cli
