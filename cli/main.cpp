// kelvor-calc: the window's calculation from the command line: one design, a sweep or grid of inputs, or the
// search for the best design.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string_view>
#include <vector>

#include "calc/fault_check.h"
#include "cli/output.h"
#include "cli/run.h"
#include "study/control.h"

namespace {

// Set by Ctrl+C (or a polite kill, as a batch system sends at its time limit): the run stops soon and keeps
// what it wrote whole.
std::atomic<bool> StopRequested{false};

void RequestStop(int) {
  StopRequested.store(true);
}

// Without SA_RESTART: a wait on standard output that the signal interrupts ends, so that the output can look
// at the flag; the output repeats what a signal interrupts otherwise.
void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  kelvor::SetCalculationFloatingPointMode();
  CatchStopSignals();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  kelvor::cli::Output output(STDOUT_FILENO, STDERR_FILENO, kelvor::study::StopToken(StopRequested));
  return kelvor::cli::RunKelvorCalc(arguments, output);
}
