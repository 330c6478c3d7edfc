#pragma once
// Runs a built program as a user would, for end-to-end tests: its exit status and everything it wrote.

#include <cstddef>
#include <string>
#include <vector>

namespace kelvor::test {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Where the program's standard output goes.
enum class OutputTarget {
  Pipe,        // read as it fills
  Full,        // /dev/full: every write fails for want of space
  Closed,      // no descriptor at all
  BrokenPipe,  // a pipe whose reader has gone, with SIGPIPE ignored (as some job runners start programs)
  Terminal,    // the terminal of standard error (ErrorTarget::Terminal); all of it lands in `err`
};

// Where the program's standard error goes.
enum class ErrorTarget {
  Pipe,      // read as it fills
  File,      // a temporary file, read when the program has ended
  Terminal,  // a new pseudo-terminal, read as it fills (its line discipline writes "\n" as "\r\n")
};

struct RunOptions {
  std::vector<std::string> environment;  // NAME=VALUE, set over this process's environment
  OutputTarget output = OutputTarget::Pipe;
  ErrorTarget error = ErrorTarget::Pipe;
  // A signal sent once `signalAfterLines` lines of standard output have been read (0: from the start), and
  // `signalDelayMilliseconds` after that, as soon as the program catches it (or 10 s later); 0: none.
  int signal = 0;
  std::size_t signalAfterLines = 1;
  int signalDelayMilliseconds = 0;
  // Standard output is a pipe that nobody reads until the program has ended: a reader that stalls. The signal
  // is sent once the pipe is full (what waits in it has not grown for half a second), whatever
  // signalAfterLines says.
  bool stallOutput = false;
};

// Runs `program` with `arguments`; standard input is empty. Waits for the program to end, and once a signal
// has been sent, for 30 seconds at most: then it is killed, and its status is -1.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options);
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment = {}) {
  return RunProgram(program, arguments, RunOptions{environment});
}

}  // namespace kelvor::test
