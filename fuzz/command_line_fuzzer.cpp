// kelvor-calc's argument handling on any arguments (the input split at NUL bytes, which no argument can
// hold): ParseCommandLine either throws a UsageError that says something or gives a command line within its
// limits, reading no number; ReadDesign then reads, in the window's order, each input's text (or its default
// text, and the swept and varied inputs' ends in their place, the limits' values last), to the value
// ParseNumber gives it, or throws the conversion error of the first text that is not a number. The caller's
// flags come back as they were.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "design/form_texts.h"
#include "design/numeric_text.h"
#include "fuzz/invariants.h"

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
std::vector<std::string_view> TextsRead(const cli::CommandLine& commandLine) {
  std::vector<std::string_view> texts;
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    texts.push_back(commandLine.texts[i] ? std::string_view(*commandLine.texts[i])
                                         : FormInputs[i].defaultText);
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

void CheckDesign(const cli::CommandLine& commandLine, const cli::Design& design) {
  Require(design.sweep.size() == commandLine.sweeps.size(), "one axis per --sweep");
  for (std::size_t s = 0; s < design.sweep.size(); ++s) {
    const cli::SweepRequest& request = commandLine.sweeps[s];
    const study::SweepAxis& axis = design.sweep[s];
    Require(axis.field == FormInputs[request.input].field && axis.count == request.count,
            "each axis sweeps its input", FormInputs[request.input].name);
    if (request.spacing == study::Spacing::List) {
      Require(axis.values.size() == request.valueTexts.size(), "a list keeps every value");
      for (std::size_t v = 0; v < axis.values.size(); ++v) {
        Require(SameValue(axis.values[v], request.valueTexts[v]), "a list's values are read as given");
      }
    } else {
      Require(SameValue(axis.from, request.fromText) && SameValue(axis.to, request.toText),
              "a sweep's ends are read as given", FormInputs[request.input].name);
    }
  }
  Require(design.varied.size() == commandLine.varied.size(), "one range per --vary");
  for (std::size_t v = 0; v < design.varied.size(); ++v) {
    const cli::VaryRequest& request = commandLine.varied[v];
    const study::VariedInput& varied = design.varied[v];
    Require(varied.field == FormInputs[request.input].field && SameValue(varied.lo, request.loText) &&
                SameValue(varied.hi, request.hiText) && varied.lo < varied.hi,
            "a varied input's bounds are read as given", FormInputs[request.input].name);
    Require(SameBits(design.parameters.*varied.field, varied.lo), "a varied input starts at LO");
  }
  Require(design.limits.size() == commandLine.limits.size(), "one limit per --limit");
  for (std::size_t l = 0; l < design.limits.size(); ++l) {
    Require(SameValue(design.limits[l].value, commandLine.limits[l].valueText), "a limit is read as given");
  }
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    const bool swept = std::ranges::any_of(commandLine.sweeps, [i](const auto& r) { return r.input == i; });
    const bool varied = std::ranges::any_of(commandLine.varied, [i](const auto& r) { return r.input == i; });
    if (swept || varied) continue;
    const std::string_view text = commandLine.texts[i] ? *commandLine.texts[i] : FormInputs[i].defaultText;
    Require(SameValue(design.parameters.*FormInputs[i].field, text),
            "each input is read as ParseNumber reads its text", FormInputs[i].name);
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
    Require(sweep.input < FormInputs.size(), "a swept input is one of the inputs");
    Require(sweep.count >= 1 && sweep.count <= cli::MaxSweepPoints, "a sweep's count within its limits");
  }
  Require(commandLine.varied.size() <= cli::MaxVariedInputs, "at most the most varied inputs");
  if (commandLine.jobs)
    Require(*commandLine.jobs >= 1 && *commandLine.jobs <= cli::MaxJobs, "jobs within limits");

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
