#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string_view>

extern char** environ;

namespace kelvor::test {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    read = ends[0];
    write = ends[1];
  }
};

std::string_view NameOf(std::string_view entry) {
  return entry.substr(0, entry.find('='));
}

// The environment with `overrides` set: an entry of the same name is replaced.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    bool overridden = false;
    for (const std::string& override : overrides) overridden |= NameOf(*entry) == NameOf(override);
    if (!overridden) entries.emplace_back(*entry);
  }
  entries.insert(entries.end(), overrides.begin(), overrides.end());
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Whether the process has a handler for `signal` yet, as /proc/PID/status tells (SigCgt, a mask in hex with
// signal n at bit n - 1): a signal sent before that would end a program that means to catch it.
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = Environment(options.environment);
  std::vector<char*> argvPointers = Pointers(argv);
  std::vector<char*> envpPointers = Pointers(envp);

  Pipe out, err;
  int errorFile = -1, terminal = -1, terminalSide = -1;
  char errorPath[] = "/tmp/kelvor-stderr-XXXXXX";
  if (options.error == ErrorTarget::File) {
    errorFile = mkostemp(errorPath, O_CLOEXEC);
    if (errorFile < 0) throw std::runtime_error("mkostemp failed");
  } else if (options.error == ErrorTarget::Terminal) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) throw std::runtime_error("no pty");
    terminalSide = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminalSide < 0) throw std::runtime_error("cannot open the pty's terminal side");
  }
  const int errorTarget = errorFile >= 0 ? errorFile : terminalSide >= 0 ? terminalSide : err.write;
  if (options.output == OutputTarget::Terminal && terminalSide < 0) {
    throw std::runtime_error("standard output on the terminal needs standard error there too");
  }
  if (options.output == OutputTarget::BrokenPipe) {
    close(out.read);
    out.read = -1;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  switch (options.output) {
    case OutputTarget::Pipe:
    case OutputTarget::BrokenPipe:
      posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
      break;
    case OutputTarget::Full:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case OutputTarget::Closed:
      posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
      break;
    case OutputTarget::Terminal:
      posix_spawn_file_actions_adddup2(&actions, terminalSide, STDOUT_FILENO);
      break;
  }
  posix_spawn_file_actions_adddup2(&actions, errorTarget, STDERR_FILENO);
  // An ignored signal stays ignored in the program this starts.
  struct sigaction ignore = {}, before = {};
  ignore.sa_handler = SIG_IGN;
  if (options.output == OutputTarget::BrokenPipe) sigaction(SIGPIPE, &ignore, &before);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envpPointers.data());
  if (options.output == OutputTarget::BrokenPipe) sigaction(SIGPIPE, &before, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  close(out.write);
  close(err.write);
  if (terminalSide >= 0) close(terminalSide);
  if (options.output != OutputTarget::Pipe && out.read >= 0) {
    close(out.read);
    out.read = -1;
  }
  if (spawned != 0) {
    if (out.read >= 0) close(out.read);
    close(err.read);
    throw std::runtime_error("cannot start " + program);
  }

  // Every output is read as it fills, so a program that writes much to any never blocks; but a stalled
  // standard output only once the program has ended.
  ProgramRun run;
  const int errorSource = terminal >= 0 ? terminal : errorFile >= 0 ? -1 : err.read;
  if (errorSource != err.read) close(err.read);
  pollfd fds[2] = {{out.read, POLLIN, 0}, {errorSource, POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = (out.read >= 0 ? 1 : 0) + (errorSource >= 0 ? 1 : 0);
  bool signalled = options.signal == 0;
  constexpr Clock::time_point Never = Clock::time_point::max();
  Clock::time_point signalAt = Never, killAt = Never;
  int lastWaiting = 0;  // in a stalled pipe
  Clock::time_point lastGrown = Clock::now();
  bool exited = false;
  int status = 0;
  auto reap = [&](int flags) {
    if (exited) return;
    pid_t reaped;
    while ((reaped = waitpid(pid, &status, flags)) < 0 && errno == EINTR) {
    }
    exited = reaped == pid;
  };
  while (open > 0 || (options.stallOutput && !exited)) {
    const bool stalled = options.stallOutput && !exited;
    pollfd watched[2] = {fds[0], fds[1]};
    if (stalled) watched[0].fd = -1;
    const bool timed =
        stalled || (!signalled && (signalAt != Never || options.signalAfterLines == 0)) || killAt != Never;
    if (poll(watched, 2, timed ? 20 : -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (watched[i].fd < 0 || watched[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {  // a pty's reader gets EIO once the program has closed it
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
    const auto now = Clock::now();
    if (!signalled && signalAt == Never) {
      const std::string& lines = options.output == OutputTarget::Terminal ? run.err : run.out;
      // A stalled pipe is full when what waits in it stops growing: how much that is depends on how the
      // program's writes filled the pipe's pages.
      int waiting = 0;
      if (options.stallOutput && ioctl(out.read, FIONREAD, &waiting) == 0 && waiting != lastWaiting) {
        lastWaiting = waiting;
        lastGrown = now;
      }
      const bool full =
          options.stallOutput && lastWaiting > 0 && now - lastGrown >= std::chrono::milliseconds(500);
      if (full ||
          (!options.stallOutput && static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n')) >=
                                       options.signalAfterLines)) {
        signalAt = now + std::chrono::milliseconds(options.signalDelayMilliseconds);
      }
    }
    if (!signalled && now >= signalAt &&
        (Catches(pid, options.signal) || now >= signalAt + std::chrono::seconds(10))) {
      kill(pid, options.signal);
      signalled = true;
      killAt = now + std::chrono::seconds(30);
    }
    if (now >= killAt && !exited) {
      kill(pid, SIGKILL);
      killAt = Never;
    }
    if (options.stallOutput) reap(WNOHANG);
  }
  reap(0);
  run.status = exited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (errorFile >= 0) {
    lseek(errorFile, 0, SEEK_SET);
    char buffer[65536];
    for (ssize_t n; (n = read(errorFile, buffer, sizeof buffer)) > 0;)
      run.err.append(buffer, static_cast<std::size_t>(n));
    close(errorFile);
    unlink(errorPath);
  }
  return run;
}

}  // namespace kelvor::test
