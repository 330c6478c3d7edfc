// kelvor-calc's argument handling on any arguments (the input split at NUL bytes, which no argument can
// hold): ParseCommandLine either throws a UsageError that says something or gives a command line within its
// limits, reading no number; reading the request it makes (study::ReadSweep, ReadSearch, ReadMotion or
// ReadDesignRequest) then reads, in the window's order, each input's text (or its default text, and the swept
// and varied inputs' ends in their place), then the motion's numbers likewise, the limits' values last, to
// the value ParseNumber gives it, or throws the conversion error of the first text that is not a number. A
// text may end in a unit: a number, then letters or signs, reads as the number with a power of ten from atto
// to tera (a gram's milli included) added to its exponent, or is a usage error that names the unit taken. A
// choice (mounting, driver, sleeve, pwm_switching) reads each of its words as its number, and any other text
// of it, given, swept or varied, is a usage error that names the words. The caller's flags come back as they
// were. The supply's shape names a file, which is not read here (a fuzzer's
// text could name /dev/zero): its reading has tests of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "fuzz/invariants.h"
#include "motion/motion_inputs.h"

namespace kelvor::fuzz {
namespace {

constexpr std::size_t MostArguments = 64;

std::vector<std::string_view> Arguments(std::string_view input) {
  std::vector<std::string_view> arguments;
  while (!input.empty() && arguments.size() < MostArguments) {
    const std::size_t nul = input.find('\0');
    arguments.push_back(input.substr(0, nul));
    input.remove_prefix(nul == std::string_view::npos ? input.size() : nul + 1);
  }
  return arguments;
}

std::optional<long double> Value(std::string_view text) {
  try {
    return ParseNumber(text, '.');
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

// The powers of ten a unit may add to a number's exponent: an SI prefix from atto to tera, on the gram too.
constexpr int FewestPowerOfTen = -21;
constexpr int MostPowerOfTen = 12;

// The numbers a text that ends in a unit may stand for: each way of splitting it into a number (ending in a
// digit or a full stop) and a non-blank rest. Empty for a text without such an ending.
std::vector<std::string_view> NumbersBeforeAUnit(std::string_view text) {
  std::vector<std::string_view> numbers;
  text = Trimmed(text);
  if (text.find('\0') != std::string_view::npos) return numbers;
  for (std::size_t end = 1; end < text.size(); ++end) {
    const char last = text[end - 1];
    if (!(IsDigit(last) || last == '.') || Trimmed(text.substr(end)).empty()) continue;
    const std::string_view before = Trimmed(text.substr(0, end));
    if (Value(before)) numbers.push_back(before);
  }
  return numbers;
}

bool MayEndInAUnit(std::string_view text) {
  return !Value(text) && !NumbersBeforeAUnit(text).empty();
}

// What the request reads to, whichever it is.
struct Read {
  DriveParameters parameters;
  motion::MotionInputs motion;
  std::vector<study::SweepAxis> sweep;
  std::vector<study::VariedInput> varied;
  std::vector<study::ResultLimit> limits;
  bool motionPlanned = true;  // a figure or the motion itself needs the motion's inputs
};

Read ReadRequest(const cli::CommandLine& commandLine) {
  Read read;
  if (!commandLine.sweeps.empty()) {
    const study::SweepStudy sweep = study::ReadSweep(commandLine.Sweep());
    read.parameters = sweep.plan.base;
    if (sweep.plan.motion) read.motion = sweep.plan.motion->inputs;
    read.motionPlanned = sweep.plan.motion.has_value();
    read.sweep = sweep.plan.axes;
  } else if (commandLine.objective) {
    const study::SearchStudy search = study::ReadSearch(commandLine.Search());
    read.parameters = search.problem.base;
    if (search.problem.motion) read.motion = search.problem.motion->inputs;
    read.motionPlanned = search.problem.motion.has_value();
    read.varied = search.problem.varied;
    read.limits = search.problem.limits;
  } else if (commandLine.motion) {
    const study::MotionStudy motion = study::ReadMotion(commandLine.Motion());
    read.parameters = motion.values.parameters;
    read.motion = motion.values.motion;
  } else {
    const study::DesignStudy design = study::ReadDesignRequest(commandLine.Design());
    read.parameters = design.values.parameters;
    read.motion = design.values.motion;
    read.motionPlanned = !design.figures.empty();
  }
  return read;
}

// A motion input's text that the request reads as a number: given, and not the default word of an input the
// design fills in.
std::optional<std::string_view> MotionTextRead(const cli::CommandLine& commandLine, std::size_t row) {
  const std::optional<study::NumberInput>& number = commandLine.inputs.motion[row];
  if (!number || study::LeavesToTheDesign(motion::MotionInputRows[row], *number)) return std::nullopt;
  return number->text;
}

// The motion input at `place` when it is a choice (mounting, driver, ...), whose texts are its words.
const motion::MotionInputRow* ChoiceAt(std::size_t place) {
  if (place < study::MotionInputPlace || place >= study::WaveformPlace) return nullptr;
  const motion::MotionInputRow* row = study::MotionRowAt(place);
  return row->words.empty() ? nullptr : row;
}

// A choice's word: its number among the words, the text taken trimmed.
std::optional<long double> ChoiceWord(std::size_t place, std::string_view text) {
  return motion::WordNumber(ChoiceAt(place)->words, Trimmed(text));
}

// Whether a choice is given a text that is none of its words (its own, a sweep's or a --vary's), which is a
// usage error naming them.
bool AChoiceIsNoWord(const cli::CommandLine& commandLine) {
  const auto noWord = [](std::size_t place, std::string_view text) {
    return ChoiceAt(place) != nullptr && !ChoiceWord(place, text);
  };
  for (std::size_t place = study::MotionInputPlace; place < study::WaveformPlace; ++place) {
    const std::optional<std::string_view> text = MotionTextRead(commandLine, place - study::MotionInputPlace);
    if (text && noWord(place, *text)) return true;
  }
  for (const study::AxisRequest& sweep : commandLine.sweeps) {
    if (sweep.points.spacing != study::Spacing::List &&
        (noWord(sweep.input, sweep.points.from.text) || noWord(sweep.input, sweep.points.to.text))) {
      return true;
    }
    for (const study::NumberInput& value : sweep.points.values) {
      if (noWord(sweep.input, value.text)) return true;
    }
  }
  return std::ranges::any_of(commandLine.varied, [&](const study::RangeRequest& vary) {
    return noWord(vary.input, vary.lo.text) || noWord(vary.input, vary.hi.text);
  });
}

// The texts the request reads as numbers, in its order: input by input its text (or default text; not a
// choice's word), then the ends or values of each sweep of it and the bounds of its --vary; the limits'
// values last.
std::vector<std::string_view> TextsRead(const cli::CommandLine& commandLine) {
  std::vector<std::string_view> texts;
  for (std::size_t i = 0; i < study::WaveformPlace; ++i) {
    if (ChoiceAt(i) != nullptr) continue;  // its texts are words, not numbers
    if (i < study::MotionInputPlace) {
      const std::optional<study::NumberInput>& number = commandLine.inputs.design[i];
      texts.push_back(number ? std::string_view(number->text) : FormInputs[i].defaultText);
    } else if (const auto text = MotionTextRead(commandLine, i - study::MotionInputPlace)) {
      texts.push_back(*text);
    }
    for (const study::AxisRequest& sweep : commandLine.sweeps) {
      if (sweep.input != i) continue;
      if (sweep.points.spacing == study::Spacing::List) {
        for (const study::NumberInput& value : sweep.points.values) texts.push_back(value.text);
      } else {
        texts.push_back(sweep.points.from.text);
        texts.push_back(sweep.points.to.text);
      }
    }
    for (const study::RangeRequest& vary : commandLine.varied) {
      if (vary.input != i) continue;
      texts.push_back(vary.lo.text);
      texts.push_back(vary.hi.text);
    }
  }
  for (const study::LimitRequest& limit : commandLine.limits) texts.push_back(limit.value.text);
  return texts;
}

// `read` is the text's value, or, for a text that ends in a unit, its number with a prefix's power of ten.
bool SameValue(long double read, std::string_view text) {
  if (const std::optional<long double> value = Value(text)) return SameBits(read, *value);
  for (std::string_view number : NumbersBeforeAUnit(text)) {
    for (int power = FewestPowerOfTen; power <= MostPowerOfTen; ++power) {
      try {
        if (SameBits(read, ParseNumberTimesTenTo(number, '.', power))) return true;
      } catch (const ConversionError&) {
      }
    }
  }
  return false;
}

// Whether `read` is what the text of the input at `place` reads to: a choice's word as its number, any
// other text as ParseNumber (and a unit) reads it.
bool ReadAsGiven(long double read, std::size_t place, std::string_view text) {
  if (ChoiceAt(place) == nullptr) return SameValue(read, text);
  const std::optional<long double> word = ChoiceWord(place, text);
  return word && SameBits(read, *word);
}

// Whether `field` and `motionInput` name the input at `place`.
bool NamesInput(long double DriveParameters::*field, const motion::MotionInputRow* motionInput,
                std::size_t place) {
  if (place >= study::MotionInputPlace) return field == nullptr && motionInput == study::MotionRowAt(place);
  return motionInput == nullptr && field == FormInputs[place].field;
}

// The value the request read holds for the input at `place`; nothing for a motion input left to the design.
std::optional<long double> HeldValue(const Read& read, std::size_t place) {
  if (place < study::MotionInputPlace) return read.parameters.*FormInputs[place].field;
  return std::visit([&](auto field) -> std::optional<long double> { return read.motion.*field; },
                    study::MotionRowAt(place)->field);
}

// Whether the arguments name a part (wire=, winding=, magnet=), given, swept or varied: its reading may
// refuse a name the catalogue lacks, and it builds some inputs rather than read their texts.
bool NamesAPart(const cli::CommandLine& commandLine, study::PartInput part) {
  const std::size_t place = study::PlaceOf(part);
  return commandLine.inputs.parts[place - study::PartPlace].has_value() ||
         std::ranges::any_of(commandLine.sweeps, [&](const auto& r) { return r.input == place; }) ||
         std::ranges::any_of(commandLine.choices, [&](const auto& c) { return c.part == part; });
}

// Whether the input at `place` is built by a part named rather than read from its text: a wire's D and
// Lambda, a grade's Br, and the motion's inputs a grade sets where none is given.
bool BuiltByAPart(const cli::CommandLine& commandLine, std::size_t place) {
  const std::string_view name = study::InputName(place);
  if (NamesAPart(commandLine, study::PartInput::Wire) && (name == "D" || name == "Lambda")) return true;
  if (!NamesAPart(commandLine, study::PartInput::Magnet)) return false;
  return name == "Br" || name == "alpha_Br" || name == "magnet_density" || name == "T_magnet_max";
}

void CheckDesign(const cli::CommandLine& commandLine, const Read& design) {
  Require(design.sweep.size() == commandLine.sweeps.size(), "one axis per --sweep");
  for (std::size_t s = 0; s < design.sweep.size(); ++s) {
    const study::AxisRequest& request = commandLine.sweeps[s];
    const study::SweepAxis& axis = design.sweep[s];
    if (!request.choices.empty()) {  // a part's: its entries, their names
      Require(axis.choices.size() == request.choices.size() && axis.names.size() == axis.count &&
                  axis.count == request.points.count,
              "a part's sweep keeps every entry", study::InputName(request.input));
      continue;
    }
    Require(NamesInput(axis.field, axis.motionInput, request.input) && axis.count == request.points.count,
            "each axis sweeps its input", study::InputName(request.input));
    if (request.points.spacing == study::Spacing::List) {
      Require(axis.values.size() == request.points.values.size(), "a list keeps every value");
      for (std::size_t v = 0; v < axis.values.size(); ++v) {
        Require(ReadAsGiven(axis.values[v], request.input, request.points.values[v].text),
                "a list's values are read as given");
      }
    } else {
      Require(ReadAsGiven(axis.from, request.input, request.points.from.text) &&
                  ReadAsGiven(axis.to, request.input, request.points.to.text),
              "a sweep's ends are read as given", study::InputName(request.input));
    }
  }
  Require(design.varied.size() == commandLine.varied.size(), "one range per --vary");
  for (std::size_t v = 0; v < design.varied.size(); ++v) {
    const study::RangeRequest& request = commandLine.varied[v];
    const study::VariedInput& varied = design.varied[v];
    Require(NamesInput(varied.field, varied.motionInput, request.input) &&
                ReadAsGiven(varied.lo, request.input, request.lo.text) &&
                ReadAsGiven(varied.hi, request.input, request.hi.text) && varied.lo < varied.hi,
            "a varied input's bounds are read as given", study::InputName(request.input));
    // A motion input varied with no figure of the motion holds nothing to see.
    if (request.input >= study::MotionInputPlace && !design.motionPlanned) continue;
    const std::optional<long double> held = HeldValue(design, request.input);
    Require(held && SameBits(*held, varied.lo), "a varied input starts at LO");
  }
  Require(design.limits.size() == commandLine.limits.size(), "one limit per --limit");
  for (std::size_t l = 0; l < design.limits.size(); ++l) {
    Require(SameValue(design.limits[l].value, commandLine.limits[l].value.text), "a limit is read as given");
  }
  for (std::size_t i = 0; i < study::WaveformPlace; ++i) {
    const bool swept = std::ranges::any_of(commandLine.sweeps, [i](const auto& r) { return r.input == i; });
    const bool varied = std::ranges::any_of(commandLine.varied, [i](const auto& r) { return r.input == i; });
    if (swept || varied || BuiltByAPart(commandLine, i)) continue;
    const std::optional<long double> held = HeldValue(design, i);
    if (i >= study::MotionInputPlace) {
      const std::optional<std::string_view> text = MotionTextRead(commandLine, i - study::MotionInputPlace);
      const Read defaults;
      const std::optional<long double> byDefault = HeldValue(defaults, i);
      const bool keepsDefault =
          held.has_value() == byDefault.has_value() && (!held || SameBits(*held, *byDefault));
      // Without a figure that needs it, a motion input's text is read and changes nothing.
      const bool readAsGiven = text && held && ReadAsGiven(*held, i, *text);
      Require(text ? readAsGiven || (!design.motionPlanned && keepsDefault) : keepsDefault,
              "each motion input is read as ParseNumber reads its text (a choice's word as its number), or "
              "keeps its default",
              study::InputName(i));
      continue;
    }
    const std::optional<study::NumberInput>& number = commandLine.inputs.design[i];
    const std::string_view text = number ? std::string_view(number->text) : FormInputs[i].defaultText;
    Require(held && SameValue(*held, text), "each input is read as ParseNumber reads its text",
            FormInputs[i].name);
  }
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor;
  using namespace kelvor::fuzz;
  const std::vector<std::string_view> arguments =
      Arguments(std::string_view(reinterpret_cast<const char*>(data), size));
  const CallerFlags caller(static_cast<unsigned>(size));

  cli::CommandLine commandLine;
  try {
    commandLine = cli::ParseCommandLine(arguments);
  } catch (const cli::UsageError& error) {
    caller.RequireUnchanged("ParseCommandLine");
    Require(std::strlen(error.what()) > 0, "a usage error says what is wrong");
    return 0;
  }
  caller.RequireUnchanged("ParseCommandLine");
  for (const study::AxisRequest& sweep : commandLine.sweeps) {
    Require(sweep.input < study::WaveformPlace || (sweep.input >= study::PartPlace && !sweep.choices.empty()),
            "a swept input is one of the inputs that are numbers, or a part with its entries");
    Require(sweep.points.count >= 1 && sweep.points.count <= study::MaxSweepPoints,
            "a sweep's count within its limits");
  }
  Require(commandLine.varied.size() <= study::MaxVariedInputs, "at most the most varied inputs");
  if (commandLine.jobs)
    Require(*commandLine.jobs >= 1 && *commandLine.jobs <= study::MaxJobs, "jobs within limits");

  commandLine.inputs.supply.reset();  // names a file: not read here
  const std::vector<std::string_view> texts = TextsRead(commandLine);
  std::optional<std::string_view> firstRejected;
  std::vector<std::string_view> withUnits;  // each may be read, refused for its unit, or out of range
  for (std::string_view text : texts) {
    if (MayEndInAUnit(text)) {
      withUnits.push_back(text);
    } else if (!Value(text)) {
      firstRejected = text;
      break;
    }
  }
  const CallerFlags readingCaller(static_cast<unsigned>(size >> 5));
  try {
    const Read design = ReadRequest(commandLine);
    readingCaller.RequireUnchanged("ReadDesign");
    Require(!firstRejected, "a design is read only when every text is a number");
    CheckDesign(commandLine, design);
  } catch (const cli::UsageError& error) {
    // Only the numbers can show that a log sweep's ends differ in sign or a --vary's LO is not below its HI.
    readingCaller.RequireUnchanged("ReadDesign");
    Require(std::strlen(error.what()) > 0, "a usage error says what is wrong");
    Require(!commandLine.varied.empty() ||
                std::ranges::any_of(commandLine.sweeps,
                                    [](const auto& r) { return r.points.spacing == study::Spacing::Log; }) ||
                (!withUnits.empty() &&
                 std::string_view(error.what()).find(" takes ") != std::string_view::npos) ||
                NamesAPart(commandLine, study::PartInput::Wire) ||
                NamesAPart(commandLine, study::PartInput::Winding) ||
                NamesAPart(commandLine, study::PartInput::Magnet) ||
                (AChoiceIsNoWord(commandLine) &&
                 std::string_view(error.what()).find(" takes ") != std::string_view::npos),
            "ReadDesign's usage errors are about log sweeps, ranges, units, parts and choices' words",
            error.what());
  } catch (const ConversionError& error) {
    readingCaller.RequireUnchanged("ReadDesign");
    // A number with a unit may pass the extended range once scaled: its whole text is quoted.
    const auto quotes = [&](std::string_view text) { return QuotesConversion(error.what(), text); };
    Require((firstRejected && quotes(*firstRejected)) || std::ranges::any_of(withUnits, quotes),
            "a conversion error quotes a text that is not a number, or one whose unit takes it out of range",
            error.what());
  }
  return 0;
}
