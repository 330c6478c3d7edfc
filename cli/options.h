#pragma once
// kelvor-calc's command line: what it asks for, checked for usage before any text is read as a number, and
// the design it names, read the way the window reads its fields.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "calc/drive_parameters.h"
#include "design/form_texts.h"

namespace kelvor::cli {

inline constexpr std::string_view UsageLine =
    "usage: kelvor-calc [NAME=TEXT ...] [--sweep NAME=FROM:TO:COUNT] [--csv] [--full] [--jobs N] [--help]";

// The most points one sweep may have, and the most threads it may ask for.
inline constexpr std::size_t MaxSweepPoints = 1000000;
inline constexpr unsigned MaxJobs = 1024;

// A command line that cannot run as written; what() says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --sweep NAME=FROM:TO:COUNT, its texts not yet read.
struct SweepRequest {
  std::size_t input = 0;  // the swept input's place in FormInputs
  std::string fromText;
  std::string toText;
  std::size_t count = 1;
};

struct CommandLine {
  std::array<std::optional<std::string>, FormInputs.size()>
      texts;  // NAME=TEXT, at the input's place in FormInputs
  std::optional<SweepRequest> sweep;
  bool csv = false;
  bool full = false;
  bool exact = false;            // add the converged references
  std::optional<unsigned> jobs;  // nothing: one thread per core
};

// Reads the arguments (the program's name left out) in any order. Throws UsageError for the first argument
// that is wrong: an unknown option, a NAME=TEXT that is malformed, names an unknown input or one already
// given, a malformed --sweep, a COUNT outside 1 .. MaxSweepPoints, a second --sweep, the swept input also
// given as NAME=TEXT, or a --jobs outside 1 .. MaxJobs. Reads no text as a number.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// The swept input and its range, read.
struct SweepRange {
  long double DriveParameters::*field = nullptr;
  std::string_view name;
  long double from = 0;
  long double to = 0;
  std::size_t count = 1;
};

struct Design {
  DriveParameters parameters;  // the swept input holds FROM
  std::optional<SweepRange> sweep;
};

// Reads every input's text, or the window's default text for an input not named, with ParseNumber and the
// full stop as the decimal separator whatever the locale, in the window's order: the first text that is not a
// number throws its ConversionError. The swept input's FROM and TO are read in its place, FROM first.
Design ReadDesign(const CommandLine& commandLine);

// What --help prints: the usage line, the inputs with their default texts and labels, the options and the
// exit statuses.
std::string HelpText();

}  // namespace kelvor::cli
