// kelvor-calc's argument handling on any arguments (the input split at NUL bytes, which no argument can
// hold): ParseCommandLine either throws a UsageError that says something or gives a command line within its
// limits, reading no number; ReadDesign then reads, in the window's order, each input's text (or its default
// text, and the swept and varied inputs' ends in their place), then the motion's numbers likewise, the
// limits' values last, to the value ParseNumber gives it, or throws the conversion error of the first text
// that is not a number. The caller's flags come back as they were. The supply's shape names a file, which is
// not read here (a fuzzer's text could name /dev/zero): its reading has tests of its own.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/options.h"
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

// The texts ReadDesign reads, in its order: input by input its text (or default text), then the ends or
// values of each sweep of it and the bounds of its --vary; the limits' values last.
// A motion input's text that ReadDesign reads as a number: given, and not the default word of an input the
// design fills in.
std::optional<std::string_view> MotionTextRead(const cli::CommandLine& commandLine, std::size_t row) {
  const std::optional<std::string>& text = commandLine.motionTexts[row];
  const motion::MotionInputRow& input = motion::MotionInputRows[row];
  if (!text) return std::nullopt;
  if (std::holds_alternative<std::optional<long double> motion::MotionInputs::*>(input.field) &&
      *text == input.defaultText)
    return std::nullopt;
  return *text;
}

std::vector<std::string_view> TextsRead(const cli::CommandLine& commandLine) {
  std::vector<std::string_view> texts;
  for (std::size_t i = 0; i < cli::WaveformPlace; ++i) {
    if (i < cli::MotionInputPlace) {
      texts.push_back(commandLine.texts[i] ? std::string_view(*commandLine.texts[i])
                                           : FormInputs[i].defaultText);
    } else if (const auto text = MotionTextRead(commandLine, i - cli::MotionInputPlace)) {
      texts.push_back(*text);
    }
    for (const cli::SweepRequest& sweep : commandLine.sweeps) {
      if (sweep.input != i) continue;
      if (sweep.spacing == study::Spacing::List) {
        texts.insert(texts.end(), sweep.valueTexts.begin(), sweep.valueTexts.end());
      } else {
        texts.push_back(sweep.fromText);
        texts.push_back(sweep.toText);
      }
    }
    for (const cli::VaryRequest& vary : commandLine.varied) {
      if (vary.input != i) continue;
      texts.push_back(vary.loText);
      texts.push_back(vary.hiText);
    }
  }
  for (const cli::LimitRequest& limit : commandLine.limits) texts.push_back(limit.valueText);
  return texts;
}

bool SameValue(long double read, std::string_view text) {
  return SameBits(read, Value(text).value());
}

// The row of the motion's input at `place`, or null for one of the design's.
const motion::MotionInputRow* MotionRowAt(std::size_t place) {
  return place < cli::MotionInputPlace ? nullptr : &motion::MotionInputRows[place - cli::MotionInputPlace];
}

// Whether `field` and `motionInput` name the input at `place`.
bool NamesInput(long double DriveParameters::*field, const motion::MotionInputRow* motionInput,
                std::size_t place) {
  if (place >= cli::MotionInputPlace) return field == nullptr && motionInput == MotionRowAt(place);
  return motionInput == nullptr && field == FormInputs[place].field;
}

// The value the design read holds for the input at `place`; nothing for a motion input left to the design.
std::optional<long double> HeldValue(const cli::Design& design, std::size_t place) {
  if (place < cli::MotionInputPlace) return design.parameters.*FormInputs[place].field;
  return std::visit([&](auto field) -> std::optional<long double> { return design.motion.*field; },
                    MotionRowAt(place)->field);
}

void CheckDesign(const cli::CommandLine& commandLine, const cli::Design& design) {
  Require(design.sweep.size() == commandLine.sweeps.size(), "one axis per --sweep");
  for (std::size_t s = 0; s < design.sweep.size(); ++s) {
    const cli::SweepRequest& request = commandLine.sweeps[s];
    const study::SweepAxis& axis = design.sweep[s];
    Require(NamesInput(axis.field, axis.motionInput, request.input) && axis.count == request.count,
            "each axis sweeps its input", cli::InputName(request.input));
    if (request.spacing == study::Spacing::List) {
      Require(axis.values.size() == request.valueTexts.size(), "a list keeps every value");
      for (std::size_t v = 0; v < axis.values.size(); ++v) {
        Require(SameValue(axis.values[v], request.valueTexts[v]), "a list's values are read as given");
      }
    } else {
      Require(SameValue(axis.from, request.fromText) && SameValue(axis.to, request.toText),
              "a sweep's ends are read as given", cli::InputName(request.input));
    }
  }
  Require(design.varied.size() == commandLine.varied.size(), "one range per --vary");
  for (std::size_t v = 0; v < design.varied.size(); ++v) {
    const cli::VaryRequest& request = commandLine.varied[v];
    const study::VariedInput& varied = design.varied[v];
    Require(NamesInput(varied.field, varied.motionInput, request.input) &&
                SameValue(varied.lo, request.loText) && SameValue(varied.hi, request.hiText) &&
                varied.lo < varied.hi,
            "a varied input's bounds are read as given", cli::InputName(request.input));
    const std::optional<long double> held = HeldValue(design, request.input);
    Require(held && SameBits(*held, varied.lo), "a varied input starts at LO");
  }
  Require(design.limits.size() == commandLine.limits.size(), "one limit per --limit");
  for (std::size_t l = 0; l < design.limits.size(); ++l) {
    Require(SameValue(design.limits[l].value, commandLine.limits[l].valueText), "a limit is read as given");
  }
  for (std::size_t i = 0; i < cli::WaveformPlace; ++i) {
    const bool swept = std::ranges::any_of(commandLine.sweeps, [i](const auto& r) { return r.input == i; });
    const bool varied = std::ranges::any_of(commandLine.varied, [i](const auto& r) { return r.input == i; });
    if (swept || varied) continue;
    const std::optional<long double> held = HeldValue(design, i);
    if (i >= cli::MotionInputPlace) {
      const std::optional<std::string_view> text = MotionTextRead(commandLine, i - cli::MotionInputPlace);
      const cli::Design defaults;
      const std::optional<long double> byDefault = HeldValue(defaults, i);
      Require(text ? held && SameValue(*held, *text)
                   : held.has_value() == byDefault.has_value() && (!held || SameBits(*held, *byDefault)),
              "each motion input is read as ParseNumber reads its text, or keeps its default",
              cli::InputName(i));
      continue;
    }
    const std::string_view text = commandLine.texts[i] ? *commandLine.texts[i] : FormInputs[i].defaultText;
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
  for (const cli::SweepRequest& sweep : commandLine.sweeps) {
    Require(sweep.input < cli::WaveformPlace, "a swept input is one of the inputs that are numbers");
    Require(sweep.count >= 1 && sweep.count <= cli::MaxSweepPoints, "a sweep's count within its limits");
  }
  Require(commandLine.varied.size() <= cli::MaxVariedInputs, "at most the most varied inputs");
  if (commandLine.jobs)
    Require(*commandLine.jobs >= 1 && *commandLine.jobs <= cli::MaxJobs, "jobs within limits");

  commandLine.waveform.reset();  // names a file: not read here
  const std::vector<std::string_view> texts = TextsRead(commandLine);
  std::optional<std::string_view> firstRejected;
  for (std::string_view text : texts) {
    if (!Value(text)) {
      firstRejected = text;
      break;
    }
  }
  const CallerFlags readingCaller(static_cast<unsigned>(size >> 5));
  try {
    const cli::Design design = cli::ReadDesign(commandLine);
    readingCaller.RequireUnchanged("ReadDesign");
    Require(!firstRejected, "a design is read only when every text is a number");
    CheckDesign(commandLine, design);
  } catch (const cli::UsageError& error) {
    // Only the numbers can show that a log sweep's ends differ in sign or a --vary's LO is not below its HI.
    readingCaller.RequireUnchanged("ReadDesign");
    Require(std::strlen(error.what()) > 0, "a usage error says what is wrong");
    Require(!commandLine.varied.empty() ||
                std::ranges::any_of(commandLine.sweeps,
                                    [](const auto& r) { return r.spacing == study::Spacing::Log; }),
            "ReadDesign's usage errors are about log sweeps and ranges", error.what());
  } catch (const ConversionError& error) {
    readingCaller.RequireUnchanged("ReadDesign");
    Require(firstRejected.has_value(), "a conversion error only for a text that is not a number",
            error.what());
    RequireConversionMessage(error.what(), *firstRejected);
  }
  return 0;
}
