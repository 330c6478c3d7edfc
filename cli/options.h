#pragma once
// kelvor-calc's command line: what it asks for, checked for usage before any text is read as a number, and
// the design it names, read the way the window reads its fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/drive_parameters.h"
#include "design/form_texts.h"
#include "motion/motion_figures.h"
#include "motion/motion_inputs.h"
#include "study/optimise.h"
#include "study/sweep.h"

namespace kelvor::cli {

inline constexpr std::string_view UsageLine =
    "usage: kelvor-calc [NAME=TEXT ...] [--sweep NAME=FROM:TO:COUNT[:log] | --sweep NAME=V1,V2,... ...]\n"
    "                   [--shard K/N] [--maximize|--minimize RESULT --vary NAME=LO:HI ... [--limit "
    "RESULT<=VALUE ...]]\n"
    "                   [--motion [--trace FILE]] [--figures FIGURE,...]\n"
    "                   [--csv] [--full] [--exact] [--jobs N] [--quiet] [--help] [--version]";

// The most points one swept input may have, the most points of a whole grid, the most inputs an optimiser
// varies, and the most threads a run may ask for.
inline constexpr std::size_t MaxSweepPoints = 1000000;
inline constexpr std::uint64_t MaxGridPoints = 1000000000000;
inline constexpr std::size_t MaxVariedInputs = 6;
inline constexpr unsigned MaxJobs = 1024;

// The places of the inputs a command line names: the design's thirteen (their places in FormInputs), then the
// motion's numbers (MotionInputPlace + their places in motion::MotionInputRows), then the supply's shape
// (WaveformPlace), which is a text, neither swept nor varied.
inline constexpr std::size_t MotionInputPlace = FormInputs.size();
inline constexpr std::size_t WaveformPlace = MotionInputPlace + motion::MotionInputRows.size();
inline constexpr std::size_t InputPlaces = WaveformPlace + 1;
std::string_view InputName(std::size_t place);

// The places of the results: the eight (their places in FormResults), then the motion's figures
// (FigurePlace + their places in motion::MotionFigureRows).
inline constexpr std::size_t FigurePlace = FormResults.size();
std::string_view ResultName(std::size_t place);
// The figure at `place`, or null for one of the eight.
const motion::MotionFigureRow* FigureAt(std::size_t place);

// A command line that cannot run as written; what() says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --sweep NAME=FROM:TO:COUNT[:log] or NAME=V1,V2,..., its texts not yet read.
struct SweepRequest {
  std::size_t input = 0;  // the swept input's place (InputName)
  study::Spacing spacing = study::Spacing::Linear;
  std::string fromText;                 // Linear, Log
  std::string toText;                   // Linear, Log
  std::size_t count = 1;                // the number of points, a list's too
  std::vector<std::string> valueTexts;  // List
};

// --shard K/N: the K-th of N contiguous parts of a sweep's points.
struct Shard {
  std::uint64_t part = 1;  // K, from 1
  std::uint64_t parts = 1;
};

// --maximize RESULT or --minimize RESULT.
struct Objective {
  study::Goal goal = study::Goal::Maximize;
  std::size_t result = 0;  // its place (ResultName)
};

// --vary NAME=LO:HI, its texts not yet read.
struct VaryRequest {
  std::size_t input = 0;  // its place (InputName)
  std::string loText;
  std::string hiText;
};

// --limit RESULT<=VALUE or RESULT>=VALUE, its text not yet read.
struct LimitRequest {
  std::size_t result = 0;  // its place (ResultName)
  study::Relation relation = study::Relation::AtMost;
  std::string valueText;
};

struct CommandLine {
  std::array<std::optional<std::string>, FormInputs.size()>
      texts;  // NAME=TEXT, at the input's place in FormInputs
  std::array<std::optional<std::string>, motion::MotionInputRows.size()>
      motionTexts;  // NAME=TEXT of the motion's numbers, at their places in MotionInputRows
  std::optional<std::string> waveform;  // waveform=TEXT
  std::vector<SweepRequest> sweeps;     // in the order given: the first varies slowest
  std::optional<Shard> shard;
  std::optional<Objective> objective;
  std::vector<VaryRequest> varied;  // in the order given
  std::vector<LimitRequest> limits;
  bool csv = false;
  bool full = false;
  bool exact = false;                // add the converged references
  bool quiet = false;                // no progress line
  std::optional<unsigned> jobs;      // nothing: one thread per core
  bool motion = false;               // --motion: the design in motion; in a sweep or search every figure
  std::optional<std::string> trace;  // --trace FILE: the run's time series into FILE
  std::vector<std::size_t> figures;  // --figures: their places in motion::MotionFigureRows

  // Whether anything asks for the motion: --motion, --figures, or a figure as the goal or in a limit.
  bool UsesMotion() const;
};

// Reads the arguments (the program's name left out) in any order. Throws UsageError for the first argument
// that is wrong: an unknown option, a NAME=TEXT that is malformed, names an unknown input or one already
// given, a malformed --sweep, a COUNT outside 1 .. MaxSweepPoints, an input swept twice, or swept, varied or
// given a text at once, the supply's shape swept or varied, a malformed --shard or a K outside 1 .. N, a
// malformed --vary or --limit, a limit on an unknown result, more than MaxVariedInputs varied inputs, a
// --jobs outside 1 .. MaxJobs, an unknown figure or one listed twice in --figures, or --figures or --trace
// given twice; then for options that do not go together (a grid of more than MaxGridPoints points, --shard
// without --sweep, an optimiser with --sweep, --vary or --limit without a goal, a goal without --vary, an
// input of the motion where nothing asks for the motion, --trace without --motion or with a sweep or a
// search). Reads no text as a number, and no file.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// Whether `option` (--help, --version) stands among the arguments as an option of its own rather than as the
// value of an option that takes one: "--limit --help" gives --limit the value "--help".
bool NamesOption(std::span<const std::string_view> arguments, std::string_view option);

// What the command line names, read.
struct Design {
  DriveParameters parameters;           // each swept input holds its first point, each varied one its LO
  motion::MotionInputs motion;          // likewise
  std::vector<study::SweepAxis> sweep;  // empty: no sweep
  std::vector<study::VariedInput> varied;
  std::vector<study::ResultLimit> limits;
};

// Reads every input's text, or the window's default text for an input not named, with ParseNumber and the
// full stop as the decimal separator whatever the locale, in the window's order, then the motion's numbers in
// the order of motion::MotionInputRows (a number, or for one the design fills in, its default word): the
// first text that is not a number throws its ConversionError. A swept input's FROM and TO (or its values) and
// a varied input's LO and HI are read in its place; then the supply's shape, whose waveform file is read
// (motion::WaveformError); the limits' values last, in the order given. Throws UsageError for a log sweep
// whose ends are zero or of opposite signs, and for a varied input whose LO is not below its HI.
Design ReadDesign(const CommandLine& commandLine);

// The figures a run asks for, in the order of motion::MotionFigureRows: those of --figures; with --motion and
// no --figures, every one; and in a search, those of the goal and the limits as well.
std::vector<const motion::MotionFigureRow*> AskedFigures(const CommandLine& commandLine);

// `text` followed by blanks up to `width` characters, and at least one blank.
std::string PadRight(std::string_view text, std::size_t width);

// What --help prints: the usage line, the inputs with their default texts and labels, the options, how a
// sweep's points are formed and the exit statuses.
std::string HelpText();

}  // namespace kelvor::cli
