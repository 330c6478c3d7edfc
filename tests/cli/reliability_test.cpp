// kelvor-calc given what a careless or hostile user gives it: values at the ends of the extended range,
// runs without end, files that are not files of samples, a trace that shares its file, a full disk, a
// reader that goes away, a stop at an awkward moment. Each ends with a status and a message that say what
// happened, keeps what it wrote whole, and leaves a file it was not asked to change as it was.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/output.h"
#include "tests/support/program_run.h"

namespace kelvor {
namespace {

const std::string Calc = KELVOR_CALC_PATH;

test::ProgramRun KelvorCalc(const std::vector<std::string>& arguments) {
  return test::RunProgram(Calc, arguments);
}

// A shell command line, with kelvor-calc's path for $K.
test::ProgramRun Shell(const std::string& command, const test::RunOptions& options = {}) {
  test::RunOptions withK = options;
  withK.environment.push_back("K=" + Calc);
  return test::RunProgram("/bin/sh", {"-c", command}, withK);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::size_t Commas(const std::string& line) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
}

std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, empty.
std::string Folder(const std::string& name) {
  const std::string folder = ::testing::TempDir() + "kelvor-" + name + "/";
  std::system(("rm -rf '" + folder + "'").c_str());
  ::mkdir(folder.c_str(), 0700);
  return folder;
}

// The names in `folder`.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

const std::string NotFollowed = "kelvor-calc: the motion could not be followed: ";

// Values that pass every check of their inputs but overflow or underflow on the way. Boost threw on each
// and kelvor-calc exited 6 with its words, or printed NAN with status 0 (and answered a search with it).
// Each is now the motion's failure of its design: status 7 for one design, no answer from a search.
TEST(Reliability, ValuesThatOverflowOnTheWayAreTheirDesignsMotionFailure) {
  const std::string notFinite = NotFollowed + "T_steady is not a finite number\n";
  const std::string noneFeasible =
      "kelvor-calc: no feasible design found: each of the 200 designs evaluated broke a rule, faulted or "
      "broke "
      "a limit\n";
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;  // ending with "..." where Boost's own words follow
  } rows[] = {
      {{"--motion", "stroke=1e-4950"},
       7,
       NotFollowed + "the force-constant table over +-stroke could not be made: ..."},
      {{"--motion", "stroke=1e4932"},
       7,
       NotFollowed + "the force-constant table over +-stroke could not be made: ..."},
      {{"--motion", "U=1e2000"}, 7, notFinite},
      {{"--motion", "alpha_Cu=1e4932"}, 7, notFinite},
      {{"--motion", "R_th=1e4931"}, 7, notFinite},
      {{"--figures", "T_steady", "T_ambient=1e4932"}, 7, notFinite},
      {{"--maximize", "T_steady", "--vary", "R_th=1:1.1e4932"}, 4, noneFeasible},
      {{"--minimize", "T_steady", "--vary", "U=1:1e2000"}, 4, noneFeasible},
      // A supply faster than the solver resolves aliased: 1e25 Hz gave i_peak 6.6e-6 A, status 0.
      {{"--motion", "f=1e25"},
       2,
       "kelvor-calc: f * duration must be at most 1e12: the solver cannot follow a supply period shorter "
       "than "
       "1e-12 of the run\n"},
  };
  for (const auto& row : rows) {
    const test::ProgramRun run = KelvorCalc(row.arguments);
    EXPECT_EQ(run.status, row.status) << row.err;
    EXPECT_EQ(run.out, "") << row.err;
    if (row.err.ends_with("...")) {
      EXPECT_TRUE(run.err.starts_with(row.err.substr(0, row.err.size() - 3))) << run.err;
    } else {
      EXPECT_EQ(run.err, row.err);
    }
  }
  // Without a spring its rest position is no matter: the energy balance was NAN.
  const test::ProgramRun far = KelvorCalc({"--motion", "spring_rest=1e4932"});
  EXPECT_EQ(far.status, 0) << far.err;
  EXPECT_EQ(far.out, KelvorCalc({"--motion"}).out);
}

// One point that fails is its row's motion status; every other row is written (the sweep ended at the first
// such point with status 6, and the rows after it were lost, the header too where none was out yet).
TEST(Reliability, APointThatFailsIsItsRowsStatusAndTheOthersAreWritten) {
  const struct {
    std::vector<std::string> arguments;
    std::string status;  // of the middle row, up to "..." where Boost's words follow
  } rows[] = {
      {{"--sweep", "T_ambient=20,1e4932,30", "--figures", "T_steady"}, "T_steady is not a finite number"},
      {{"--sweep", "stroke=0.002,1e4932,0.003", "--figures", "Fmin"},
       "the force-constant table over +-stroke could not be made: ..."},
      // Too fast a supply is its point's refusal, not the whole sweep's.
      {{"--sweep", "f=50,1e25,60", "--figures", "t90", "duration=0.01"},
       "f * duration must be at most 1e12: the solver cannot follow a supply period shorter than 1e-12 of "
       "the "
       "run"},
  };
  for (const auto& row : rows) {
    const test::ProgramRun run = KelvorCalc(row.arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_TRUE(lines[1].ends_with(",ok") && lines[3].ends_with(",ok")) << run.out;
    const std::string expected =
        row.status.ends_with("...") ? row.status.substr(0, row.status.size() - 3) : row.status;
    const std::size_t status = lines[2].rfind(",ok,") + 4;
    const std::size_t figure = lines[2].find(',', status) + 1;  // the figure's cell is empty
    EXPECT_EQ(lines[2].substr(status, figure - status), ",") << lines[2];
    EXPECT_TRUE(row.status.ends_with("...") ? lines[2].substr(figure).starts_with(expected)
                                            : lines[2].substr(figure) == expected)
        << lines[2];
  }
}

// Runs that would take minutes to hours (the step guard let them run to 20,000,000 steps: 89 s for a
// microgram's billionth, and a square wave at 1 GHz over 10 s listed its 2e10 edges first, 320 GB) end
// once their work budget is spent, saying how far they got.
TEST(Reliability, AStiffOrEndlessRunEndsWhenItsWorkBudgetIsSpent) {
  const std::vector<std::vector<std::string>> rows = {
      {"--motion", "mass=1e-15"},
      {"--motion", "f=1e9", "waveform=square", "duration=10"},
  };
  std::vector<std::future<test::ProgramRun>> runs;
  for (const auto& arguments : rows) runs.push_back(std::async(std::launch::async, KelvorCalc, arguments));
  for (auto& future : runs) {
    const test::ProgramRun run = future.get();
    EXPECT_EQ(run.status, 7) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(NotFollowed +
                                    "the solver spent its work budget (16000000 evaluations of the "
                                    "model) and got no further than t = "))
        << run.err;
  }
}

// Out of memory is status 6 wherever it strikes (the series of ten million samples ran out of it inside the
// run, and that was reported as the solver's failure, status 7).
TEST(Reliability, OutOfMemoryIsStatusSix) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit leaves";
#endif
  const test::ProgramRun run =
      Shell("ulimit -v 600000; exec \"$K\" --motion --csv sample_step=5e-9 > /dev/null");
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "kelvor-calc: out of memory\n");
}

// A waveform is read from a regular file alone, and messages quote it briefly and escaped: a FIFO without a
// writer waited for ever, /dev/zero was read until memory ran out, a directory was status 6 without its
// name, and a file's escape sequences reached the terminal.
TEST(Reliability, AWaveformThatIsNotAFileOfSamplesIsRefused) {
  const std::string folder = Folder("reliability-waveform");
  const std::string fifo = folder + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string escapes = folder + "escapes.csv";
  std::ofstream(escapes) << "0,1\n\x1b]0;title\x07,2\n";
  const std::string marked = folder + "marked.csv";
  std::ofstream(marked) << "\xEF\xBB\xBF"
                           "0,1\n0.01,1\n";
  const struct {
    std::string waveform;
    std::string err;
  } rows[] = {
      {folder, folder + ": is a directory; a waveform is read from a regular file"},
      {fifo, fifo + ": is a FIFO; a waveform is read from a regular file"},
      {"/dev/zero", "/dev/zero: is a character device; a waveform is read from a regular file"},
      {escapes, escapes + ", line 2: the time '\\x1B]0;title\\x07' is not a number"},
  };
  for (const auto& row : rows) {
    const test::ProgramRun run = KelvorCalc({"--motion", "waveform=" + row.waveform});
    EXPECT_EQ(run.status, 2) << row.err;
    EXPECT_EQ(run.err, "kelvor-calc: " + row.err + "\n");
  }
  // A byte order mark before the first time is no part of it ("the time '0' is not a number").
  const test::ProgramRun run = KelvorCalc({"--motion", "waveform=" + marked, "--figures", "Km"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::system(("rm -rf '" + folder + "'").c_str());
}

// The trace takes its file's place only once it is written whole: a run that fails, is stopped or cannot
// write leaves the file as it was (it was emptied before anything was computed), with nothing left beside
// it; a trace into the file standard output goes to is refused (it overwrote the summary).
TEST(Reliability, TheTraceReplacesItsFileOnlyOnceItIsWhole) {
  const std::string folder = Folder("reliability-trace");
  const std::string trace = folder + "trace.csv";
  const std::string precious = "precious\n";
  const auto reset = [&] {
    std::ofstream(trace) << precious;
    ::chmod(trace.c_str(), 0640);
  };
  test::RunOptions stop;
  stop.signal = SIGINT;
  stop.signalAfterLines = 0;
  stop.signalDelayMilliseconds = 300;
  const struct {
    std::string command;  // for the shell
    test::RunOptions options;
    int status;
    std::string err;
  } rows[] = {
      {"exec \"$K\" --motion mass=1e-4950 --trace " + trace,
       {},
       7,
       NotFollowed + "the solution grew beyond every bound at t = 1.442E-6 s\n"},
      {"exec \"$K\" --motion U=12 f=50 duration=100 --trace " + trace, stop, 130,
       "kelvor-calc: stopped; nothing written\n"},
      {"ulimit -f 8; trap '' XFSZ; exec \"$K\" --motion --trace " + trace + " > /dev/null",
       {},
       5,
       "kelvor-calc: cannot write the output: " + trace + ": File too large\n"},
      {"exec \"$K\" --motion --trace " + trace + " > " + trace,
       {},
       2,
       "kelvor-calc: --trace " + trace +
           ": standard output goes to that file; the trace needs one of its own\n"},
  };
  for (const auto& row : rows) {
    reset();
    const test::ProgramRun run = Shell(row.command, row.options);
    EXPECT_EQ(run.status, row.status) << row.command;
    EXPECT_EQ(run.err, row.err);
    if (row.status != 2) {
      EXPECT_EQ(FileText(trace), precious) << row.command;  // status 2: the shell emptied it
    }
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"trace.csv"}) << row.command;
  }

  // Written whole, it takes the place with the file's mode, and holds what --csv prints.
  reset();
  const std::vector<std::string> motion = {"--motion", "duration=0.002", "sample_step=0.0001"};
  std::vector<std::string> traced = motion;
  traced.insert(traced.end(), {"--trace", trace});
  EXPECT_EQ(KelvorCalc(traced).status, 0);
  std::vector<std::string> csv = motion;
  csv.push_back("--csv");
  const std::string series = KelvorCalc(csv).out;
  EXPECT_EQ(FileText(trace), series);
  struct stat file {};
  ASSERT_EQ(::stat(trace.c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u);

  // Two runs into one trace leave one run's series, never a mix (they mixed in 2 of 6 trials).
  std::vector<std::string> longer = motion;
  longer[1] = "duration=0.004";
  std::vector<std::string> longerCsv = longer;
  longerCsv.push_back("--csv");
  const std::string longerSeries = KelvorCalc(longerCsv).out;
  longer.insert(longer.end(), {"--trace", trace});
  for (int trial = 0; trial < 4; ++trial) {
    auto first = std::async(std::launch::async, KelvorCalc, traced);
    auto second = std::async(std::launch::async, KelvorCalc, longer);
    EXPECT_EQ(first.get().status + second.get().status, 0);
    const std::string text = FileText(trace);
    EXPECT_TRUE(text == series || text == longerSeries) << trial;
  }
  std::system(("rm -rf '" + folder + "'").c_str());
}

// A FIFO has no contents to keep: the trace is written into it in place, once it has a reader; until then a
// stop ends the wait (it was status 5, "Interrupted system call").
TEST(Reliability, ATraceIntoAFifoWaitsForItsReaderUntilAStop) {
  const std::string folder = Folder("reliability-fifo");
  const std::string fifo = folder + "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::RunOptions stop;
  stop.signal = SIGINT;
  stop.signalAfterLines = 0;
  stop.signalDelayMilliseconds = 300;
  const test::ProgramRun stopped = test::RunProgram(Calc, {"--motion", "--trace", fifo}, stop);
  EXPECT_EQ(stopped.status, 130);
  EXPECT_EQ(stopped.err, "kelvor-calc: stopped; nothing written\n");

  auto reader = std::async(std::launch::async, [&] { return FileText(fifo); });
  const test::ProgramRun traced = KelvorCalc({"--motion", "duration=0.002", "--trace", fifo});
  EXPECT_EQ(traced.status, 0) << traced.err;
  EXPECT_EQ(reader.get(), KelvorCalc({"--motion", "duration=0.002", "--csv"}).out);
  std::system(("rm -rf '" + folder + "'").c_str());
}

// A write that fails on a regular file (a full disk, here a file size limit) cuts the file back to its last
// whole line: it ended in half a row.
TEST(Reliability, AFailedWriteToAFileLeavesWholeRows) {
  const std::string folder = Folder("reliability-full");
  const std::string rows = folder + "rows.csv";
  const test::ProgramRun run =
      Shell("ulimit -f 8; trap '' XFSZ; exec \"$K\" --sweep U=1:2:100000 --quiet > " + rows);  // 4096 bytes
  EXPECT_EQ(run.status, 5);
  EXPECT_EQ(run.err, "kelvor-calc: cannot write the output: File too large\n");
  const std::string text = FileText(rows);
  ASSERT_TRUE(text.ends_with("\n"));
  EXPECT_GT(text.size(), 3000u);
  for (const std::string& line : Lines(text)) EXPECT_EQ(Commas(line), 9u) << line;
  std::system(("rm -rf '" + folder + "'").c_str());
}

// A reader that stops reading (| head -1) ends kelvor-calc by SIGPIPE, quietly, as it ends any Unix tool;
// only where SIGPIPE is ignored does the write fail, with status 5 (AFailedWriteIsReported...).
TEST(Reliability, AReaderThatGoesAwayEndsTheRunBySigpipe) {
  const test::ProgramRun run = Shell(
      "(env --default-signal=PIPE \"$K\" --sweep U=1:2:100000 --quiet; echo \"status $?\" >&2) | head -1");
  EXPECT_EQ(run.out, "U,N,R,L,I,P,F,K1,K2,status\n");
  EXPECT_EQ(run.err, "status " + std::to_string(128 + SIGPIPE) + "\n");
}

// A search stopped part way prints the best design it found, whatever its goal (a goal of the motion's lost
// it: "each of the 88 designs evaluated broke a rule, faulted or broke a limit", nothing written).
TEST(Reliability, AStoppedSearchPrintsItsBestDesignSoFar) {
  test::RunOptions stop;
  stop.signal = SIGINT;
  stop.signalAfterLines = 0;
  stop.signalDelayMilliseconds = 2000;
  const test::ProgramRun run = test::RunProgram(
      Calc, {"U=24", "--minimize", "t90", "--vary", "H=0.001:0.03", "--jobs", "2", "--quiet"}, stop);
  EXPECT_EQ(run.status, 130) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 11u) << run.out;  // the arguments, the eight results, t90, the count
  EXPECT_TRUE(lines[0].starts_with("H=")) << lines[0];
  EXPECT_TRUE(lines[9].starts_with("t90: ")) << lines[9];
  const std::string evaluated = lines[10].substr(std::string("designs evaluated: ").size());
  EXPECT_EQ(run.err,
            "kelvor-calc: stopped after " + evaluated + " designs; the best found so far is shown\n");
}

// Close closes standard output once, written to or not (it left a descriptor it wrote nothing to open).
TEST(Reliability, OutputCloseClosesADescriptorItWroteNothingTo) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    cli::Output output(ends[1], -1);
    output.Close();
    output.Close();
  }
  EXPECT_EQ(::fcntl(ends[1], F_GETFD), -1);
  char byte;
  EXPECT_EQ(::read(ends[0], &byte, 1), 0);  // the write end is gone: end of file, nothing written
  ::close(ends[0]);
}

}  // namespace
}  // namespace kelvor
