// How a design's motion ends when it cannot be followed: values that overflow or underflow on the way, a run
// that would not end, a supply too fast to resolve, a waveform file that is not a file of samples. Each is
// that design's failure or refusal with a message that says what, never an exception out of the library, a
// figure that is not a number, memory that grows with the run or a read that waits for ever.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"
#include "design/numeric_text.h"
#include "motion/motion_figures.h"
#include "motion/simulate.h"
#include "motion/supply.h"
#include "motion/waveform.h"

namespace kelvor::motion {
namespace {

class MotionFailures : public ::testing::Test {
 protected:
  void SetUp() override { SetCalculationFloatingPointMode(); }
};

// Inputs that pass their checks but overflow or underflow on the way. Boost threw for each (its root finder
// "Parameters a and b out of order", its spline "The step size must be strictly > 0."), which ended a whole
// sweep as an internal error; or the figure came out NaN and was printed. Now each fails its design alone.
TEST_F(MotionFailures, ValuesThatOverflowOnTheWayFailTheirDesign) {
  struct Case {
    const char* what;
    void (*set)(DriveParameters&, MotionInputs&);
    bool run;             // the whole run, or the figures of the operating point alone
    const char* message;  // for a run, the start of it: Boost's own words follow
  };
  const Case cases[] = {
      {"a stroke whose table's step underflows",
       [](DriveParameters&, MotionInputs& in) { in.stroke = 1e-4950L; }, true,
       "the force-constant table over +-stroke could not be made: "},
      {"a stroke whose table's end overflows",
       [](DriveParameters&, MotionInputs& in) { in.stroke = 1e4932L; }, true,
       "the force-constant table over +-stroke could not be made: "},
      {"an ambient temperature that overflows the resistance",
       [](DriveParameters&, MotionInputs& in) { in.T_ambient = 1e4932L; }, false,
       "T_steady is not a finite number"},
      {"a voltage whose power overflows", [](DriveParameters& p, MotionInputs&) { p.U = 1e2000L; }, false,
       "T_steady is not a finite number"},
      {"a copper coefficient that overflows the resistance",
       [](DriveParameters&, MotionInputs& in) { in.alpha_Cu = 1e4932L; }, false,
       "T_steady is not a finite number"},
      {"a thermal resistance that overflows the temperature",
       [](DriveParameters&, MotionInputs& in) { in.R_th = 1e4931L; }, false,
       "T_steady is not a finite number"},
  };
  for (const Case& c : cases) {
    DriveParameters design = DefaultDesign();
    MotionInputs inputs;
    inputs.table_points = 9;
    c.set(design, inputs);
    ASSERT_FALSE(RejectedInput(design, inputs)) << c.what;
    const MotionOutcome outcome = c.run ? RunMotion(design, inputs, ForceSource::Rules, false)
                                        : OperatingFigures(design, inputs, ForceSource::Rules);
    EXPECT_EQ(outcome.kind, MotionOutcome::Kind::Failed) << c.what;
    if (c.run) {
      EXPECT_TRUE(outcome.message.starts_with(c.message)) << c.what << ": " << outcome.message;
    } else {
      EXPECT_EQ(outcome.message, c.message) << c.what;
    }
  }
}

// Without a spring its rest position is no matter: the energy balance of a run with spring_rest = 1e4932 m
// is the run's with 0 m, where it was NaN (0 times an overflow) and printed so.
TEST_F(MotionFailures, ASpringsRestPositionIsNoMatterWithoutASpring) {
  MotionInputs inputs;
  inputs.table_points = 9;
  inputs.duration = 0.005L;
  const MotionOutcome near = RunMotion(DefaultDesign(), inputs, ForceSource::Rules, false);
  inputs.spring_rest = 1e4932L;
  const MotionOutcome far = RunMotion(DefaultDesign(), inputs, ForceSource::Rules, false);
  ASSERT_EQ(far.kind, MotionOutcome::Kind::Done) << far.message;
  EXPECT_EQ(far.run->energy.spring, 0);
  EXPECT_EQ(far.run->energy.Unaccounted(), near.run->energy.Unaccounted());
}

// A run that cannot get on (a heavy damping keeps the steps tiny) ends when its work budget is spent, and
// says how far it got: the end of the last step, well past the last restart (there was none: it said 0).
TEST_F(MotionFailures, ARunEndsWhenItsWorkBudgetIsSpentAndSaysWhereItGotTo) {
  const DriveParameters design = DefaultDesign();
  const DriveResults r = EvaluateDesign(design).results;
  MotionInputs inputs;
  inputs.damping = 1e6L;
  MotionModel model = ResolveModel(design, inputs, r.R, r.L);
  model.workBudget = 20000;
  const ForceTable table(inputs.stroke, std::vector<long double>(9, 5));
  const MotionRunOutcome outcome =
      Simulate(table, model, Supply(inputs, design.U, design.f, model.duration), false);
  ASSERT_EQ(outcome.kind, MotionRunOutcome::Kind::Failed);
  const std::string start =
      "the solver spent its work budget (20000 evaluations of the model) and got no further than t = ";
  ASSERT_TRUE(outcome.message.starts_with(start) && outcome.message.ends_with(" s")) << outcome.message;
  const long double reached =
      ParseNumber(outcome.message.substr(start.size(), outcome.message.size() - start.size() - 2), '.');
  EXPECT_GT(reached, 0);
  EXPECT_LT(reached, model.duration);
}

// A square wave's edges are worked out as the run reaches them: one at 1 GHz over 10 s (2e10 edges, which
// were listed first: 320 GB) is made at once, and its edges are j / (2 f) all the same.
TEST(Supply, ASquareWavesEdgesAreWorkedOutOneAtATime) {
  MotionInputs inputs;
  inputs.waveform = SupplyShape::Square;
  const long double f = 1e9L;
  const Supply square(inputs, 3, f, 10);
  EXPECT_EQ(square.BreakAfter(0), 1 / (2 * f));
  EXPECT_EQ(square.PieceAt(5), 10'000'000'000u);  // the edge at 5 s is the 1e10-th
  EXPECT_EQ(square.BreakAfter(5), (1e10L + 1) / (2 * f));
  EXPECT_EQ(square.Voltage(square.PieceAt(5), 5), 3);
  EXPECT_EQ(square.Voltage(square.PieceAt(5 + 0.75L / f), 5), -3);
  EXPECT_FALSE(square.BreakAfter(10 - 1 / (4 * f)));  // the last edge is the one at 10 - 1 / (2 f)
}

std::string Folder() {
  return ::testing::TempDir();
}

// Writes `text` into the file `name` in the test's folder and returns its path.
std::string FileWith(const std::string& name, const std::string& text) {
  const std::string path = Folder() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// What a waveform file that cannot be used says: only a regular file is read (a FIFO with no writer waited
// for ever, /dev/zero read until memory ran out, a directory was an internal error), within bounds of bytes
// and samples, and what it quotes of the file is short and escaped (a 50 MB field was a 50 MB message, and a
// terminal's escape sequences reached the terminal).
TEST(Waveform, OnlyARegularFileOfBoundedSizeIsReadAndMessagesQuoteItBriefly) {
  const std::string folder = Folder() + "kelvor-waveform-folder";
  ::mkdir(folder.c_str(), 0700);
  const std::string fifo = Folder() + "kelvor-waveform-fifo";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = Folder() + "kelvor-waveform-huge.csv";
  {
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(MaxWaveformBytes) + 1), 0);  // sparse: nothing written
    ::close(fd);
  }
  std::string many;
  for (std::size_t j = 0; j <= MaxWaveformSamples; ++j) many += std::to_string(j) + ",0\n";
  const std::string tooMany = FileWith("kelvor-waveform-many.csv", many);
  const std::string escapes = FileWith("kelvor-waveform-escapes.csv", "0,1\n\x1b[31mred\\,2\n");
  const std::string longField =
      FileWith("kelvor-waveform-long.csv", "0,1\n" + std::string(100000, '7') + "x,2\n");
  const std::string utf8 = FileWith("kelvor-waveform-utf8.csv", "0,1\n1,2\n2,\xD0\xB4\xD0\xB2\xD0\xB0\n");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {folder, folder + ": is a directory; a waveform is read from a regular file"},
      {fifo, fifo + ": is a FIFO; a waveform is read from a regular file"},
      {"/dev/zero", "/dev/zero: is a character device; a waveform is read from a regular file"},
      {huge, huge + ": is larger than 67108864 bytes"},
      {tooMany, tooMany + ", line 1000001: more than 1000000 samples; a waveform may hold no more"},
      {escapes, escapes + ", line 2: the time '\\x1B[31mred\\\\' is not a number"},
      {longField, longField + ", line 2: the time '777777777777777777777777...' is not a number"},
      {utf8, utf8 + ", line 3: the voltage '\\xD0\\xB4\\xD0\\xB2\\xD0\\xB0' is not a number"},
  };
  for (const auto& c : cases) {
    try {
      ReadWaveformFile(c.path);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const WaveformError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  for (const std::string& path : {fifo, huge, tooMany, escapes, longField, utf8}) std::remove(path.c_str());
  ::rmdir(folder.c_str());
}

// A UTF-8 byte order mark at the start of the file is no part of its first time (it was "the time '0' is
// not a number"); a stop asked for ends the reading with nothing, and the supply as it was.
TEST(Waveform, SkipsAByteOrderMarkAndEndsAtAStop) {
  const std::string marked = FileWith("kelvor-waveform-bom.csv",
                                      "\xEF\xBB\xBF"
                                      "0,1\n0.001,2\n");
  const auto samples = ReadWaveformFile(marked);
  ASSERT_TRUE(samples);
  ASSERT_EQ(samples->size(), 2u);
  EXPECT_EQ((*samples)[1].u, 2);

  const std::atomic<bool> stop{true};
  EXPECT_FALSE(ReadWaveformFile(marked, &stop));
  std::remove(marked.c_str());
}

}  // namespace
}  // namespace kelvor::motion
