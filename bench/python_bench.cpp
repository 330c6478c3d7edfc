// The Python module against the C++ it stands on, in one run: an embedded Debian python3 imports the built
// package (build/python) beside the C++ calls, so that both sides are timed under the same load. Run with
// repetitions interleaved and read the medians:
//   build/bench/kelvor_python_bench --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
//
// One design: EvaluateDesign (the C++ call that kelvor.calculate makes) against kelvor.calculate(design) with
// the design made beforehand, and with its inputs given as keywords. A sweep of 2,000 designs (dz by 40 times
// U by 50) on two threads: the kelvor-calc program writing its CSV to /dev/null against kelvor.sweep. And how
// soon Ctrl+C stops a study.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pybind11/embed.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "calc/fault_check.h"
#include "design/default_design.h"
#include "design/evaluate_design.h"

extern char** environ;

namespace py = pybind11;

namespace kelvor {
namespace {

constexpr int SweepJobs = 2;

py::module_ Kelvor() {
  return py::module_::import("kelvor");
}

double Seconds(const rusage& usage) {
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The processor time this process has used so far, all its threads'.
double ProcessSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Seconds(usage);
}

void CalculateInCpp(benchmark::State& state) {
  SetCalculationFloatingPointMode();
  const DriveParameters p = DefaultDesign();
  for (auto _ : state) benchmark::DoNotOptimize(EvaluateDesign(p));
}

void CalculateFromPython(benchmark::State& state) {
  const py::object calculate = Kelvor().attr("calculate");
  const py::object design = Kelvor().attr("Design")();
  for (auto _ : state) benchmark::DoNotOptimize(calculate(design).ptr());
}

void CalculateFromPythonWithInputs(benchmark::State& state) {
  using namespace py::literals;
  const py::object calculate = Kelvor().attr("calculate");
  for (auto _ : state) benchmark::DoNotOptimize(calculate("U"_a = "24", "dz"_a = "0.001").ptr());
}

// kelvor-calc as a user runs it, its output to /dev/null.
void SweepWithKelvorCalc(benchmark::State& state) {
  const std::vector<std::string> arguments = {
      KELVOR_CALC_PATH, "--sweep", "dz=-0.005:0.005:40",      "--sweep",
      "U=1:24:50",      "--jobs",  std::to_string(SweepJobs), "--quiet"};
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  double seconds = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      throw std::runtime_error("cannot start kelvor-calc");
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    seconds += Seconds(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("kelvor-calc failed");
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.counters["cpu_seconds"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
}

void SweepFromPython(benchmark::State& state) {
  using namespace py::literals;
  const py::module_ kelvor = Kelvor();
  const py::object sweep = kelvor.attr("sweep");
  const py::object linspace = kelvor.attr("linspace");
  double seconds = 0;
  for (auto _ : state) {
    const double before = ProcessSeconds();
    const py::object rows = sweep("dz"_a = linspace("-0.005", "0.005", 40), "U"_a = linspace("1", "24", 50),
                                  "jobs"_a = SweepJobs);
    seconds += ProcessSeconds() - before;
    if (py::len(rows) != 2000) state.SkipWithError("the sweep has not 2000 rows");
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.counters["cpu_seconds"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
}

// How soon Ctrl+C ends a study in its own interpreter: a sweep of 100,000 points on two threads, interrupted
// 0.7 s after it starts; the counter stop_seconds is the time from the signal to the KeyboardInterrupt.
constexpr const char* InterruptedSweep = R"(
import os, signal, sys, threading, time
sys.path.insert(0, sys.argv[1])
import kelvor
def interrupt():
    time.sleep(0.7)
    global signalled
    signalled = time.monotonic()
    os.kill(os.getpid(), signal.SIGINT)
threading.Thread(target=interrupt).start()
try:
    kelvor.sweep(dz=kelvor.linspace("-0.005", "0.005", 100000), jobs=2)
    print("finished")
except KeyboardInterrupt:
    print(time.monotonic() - signalled)
)";

void CtrlCStopsASweepFromPython(benchmark::State& state) {
  using namespace py::literals;
  const py::object run = py::module_::import("subprocess").attr("run");
  double seconds = 0;
  for (auto _ : state) {
    const py::object done = run(py::make_tuple(KELVOR_PYTHON, "-c", InterruptedSweep, KELVOR_PYTHON_DIR),
                                "capture_output"_a = true, "text"_a = true);
    const std::string out = done.attr("stdout").cast<std::string>();
    if (out.starts_with("finished")) {
      state.SkipWithError("the sweep finished before the signal");
      break;
    }
    seconds += std::stod(out);
  }
  state.counters["stop_seconds"] = benchmark::Counter(seconds, benchmark::Counter::kAvgIterations);
}

BENCHMARK(CalculateInCpp)->Unit(benchmark::kMicrosecond);
BENCHMARK(CalculateFromPython)->Unit(benchmark::kMicrosecond);
BENCHMARK(CalculateFromPythonWithInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(SweepWithKelvorCalc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(SweepFromPython)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(CtrlCStopsASweepFromPython)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kelvor

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Debian's interpreter, named: with a bare program name Python would look for itself on PATH, where
  // another python3 may come first.
  PyConfig config;
  PyConfig_InitPythonConfig(&config);
  PyConfig_SetBytesString(&config, &config.program_name, KELVOR_PYTHON);
  py::scoped_interpreter interpreter(&config);
  py::module_::import("sys").attr("path").attr("insert")(0, KELVOR_PYTHON_DIR);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
