// kelvor-calc's argument handling on any arguments (the input split at NUL bytes, which no argument can
// hold): ParseCommandLine either throws a UsageError that says something or gives a command line within its
// limits, reading no number; ReadDesign then reads, in the window's order, each input's text (or its default
// text, and the swept input's FROM and TO in its place), to the value ParseNumber gives it, or throws the
// conversion error of the first text that is not a number. The caller's flags come back as they were.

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

// The texts ReadDesign reads, in its order.
std::vector<std::string_view> TextsRead(const cli::CommandLine& commandLine) {
  std::vector<std::string_view> texts;
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    if (commandLine.sweep && commandLine.sweep->input == i) {
      texts.push_back(commandLine.sweep->fromText);
      texts.push_back(commandLine.sweep->toText);
    } else if (commandLine.texts[i]) {
      texts.push_back(*commandLine.texts[i]);
    } else {
      texts.push_back(FormInputs[i].defaultText);
    }
  }
  return texts;
}

void CheckDesign(const cli::CommandLine& commandLine, const cli::Design& design) {
  for (std::size_t i = 0; i < FormInputs.size(); ++i) {
    const long double read = design.parameters.*FormInputs[i].field;
    if (commandLine.sweep && commandLine.sweep->input == i) {
      Require(design.sweep.has_value() && design.sweep->field == FormInputs[i].field,
              "the swept input is named");
      Require(SameBits(design.sweep->from, Value(commandLine.sweep->fromText).value()) &&
                  SameBits(design.sweep->to, Value(commandLine.sweep->toText).value()) &&
                  SameBits(read, design.sweep->from) && design.sweep->count == commandLine.sweep->count,
              "the sweep is read as given", FormInputs[i].name);
    } else {
      const std::string_view text = commandLine.texts[i] ? *commandLine.texts[i] : FormInputs[i].defaultText;
      Require(SameBits(read, Value(text).value()), "each input is read as ParseNumber reads its text",
              FormInputs[i].name);
    }
  }
  Require(design.sweep.has_value() == commandLine.sweep.has_value(), "a sweep only when asked for");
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
  if (commandLine.sweep) {
    Require(commandLine.sweep->input < FormInputs.size(), "the swept input is one of the inputs");
    Require(commandLine.sweep->count >= 1 && commandLine.sweep->count <= cli::MaxSweepPoints,
            "a sweep's count within its limits");
  }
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
  } catch (const ConversionError& error) {
    readingCaller.RequireUnchanged("ReadDesign");
    Require(firstRejected.has_value(), "a conversion error only for a text that is not a number",
            error.what());
    RequireConversionMessage(error.what(), *firstRejected);
  }
  return 0;
}
