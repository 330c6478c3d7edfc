#include "tests/support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options) {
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

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errorTarget, STDERR_FILENO);
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envpPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out.write);
  close(err.write);
  if (terminalSide >= 0) close(terminalSide);
  if (spawned != 0) {
    close(out.read);
    close(err.read);
    throw std::runtime_error("cannot start " + program);
  }

  // Every output is read as it fills, so a program that writes much to any never blocks.
  ProgramRun run;
  const int errorSource = terminal >= 0 ? terminal : errorFile >= 0 ? -1 : err.read;
  if (errorSource != err.read) close(err.read);
  pollfd fds[2] = {{out.read, POLLIN, 0}, {errorSource, POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = errorSource >= 0 ? 2 : 1;
  bool signalled = options.signalAfterFirstLine == 0;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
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
    if (!signalled && run.out.find('\n') != std::string::npos) {
      kill(pid, options.signalAfterFirstLine);
      signalled = true;
    }
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
