#pragma once
// Runs a built program as a user would, for end-to-end tests: its exit status and everything it wrote.

#include <string>
#include <vector>

namespace kelvor::test {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Where the program's standard error goes.
enum class ErrorTarget {
  Pipe,      // read as it fills
  File,      // a temporary file, read when the program has ended
  Terminal,  // a new pseudo-terminal, read as it fills (its line discipline writes "\n" as "\r\n")
};

struct RunOptions {
  std::vector<std::string> environment;  // NAME=VALUE, set over this process's environment
  ErrorTarget error = ErrorTarget::Pipe;
  int signalAfterFirstLine = 0;  // a signal sent once the first line of standard output is read; 0: none
};

// Runs `program` with `arguments`; standard input is empty. Waits for the program to end.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const RunOptions& options);
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::vector<std::string>& environment = {}) {
  return RunProgram(program, arguments, RunOptions{environment});
}

}  // namespace kelvor::test
