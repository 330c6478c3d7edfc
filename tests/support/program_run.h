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

// Runs `program` with `arguments` and this process's environment, with each NAME=VALUE of `environment` set
// over it; standard input is empty. Waits for the program to end.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment = {});

}  // namespace kelvor::test
