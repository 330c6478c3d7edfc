// kelvor-calc: the window's calculation from the command line: one design, a sweep or grid of inputs, or the
// search for the best design.

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <string_view>
#include <vector>

#include "calc/fault_check.h"
#include "cli/run.h"

namespace {

// Set by Ctrl+C (or a polite kill, as a batch system sends at its time limit): the run stops after the rows
// under way and keeps what it wrote whole.
std::atomic<bool> StopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void RequestStop(int) {
  StopRequested.store(true);
}

void CatchStopSignals() {
  struct sigaction action = {};
  action.sa_handler = RequestStop;
  action.sa_flags = SA_RESTART;  // a write under way finishes rather than fail
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  kelvor::SetCalculationFloatingPointMode();
  std::ios::sync_with_stdio(false);
  CatchStopSignals();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const kelvor::cli::Session session{isatty(STDERR_FILENO) == 1, &StopRequested};
  const int status = kelvor::cli::RunKelvorCalc(arguments, std::cout, std::cerr, session);
  std::cout.flush();
  return status;
}
