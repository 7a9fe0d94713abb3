// Runs a program as a child process with its standard output and error captured, for
// tests of host programs under Windows.
#pragma once

#include <cstdint>
#include <string>

namespace wine_testing {

struct ChildResult {
  bool started = false;
  uint32_t startError = 0;  // the Windows error of a start that failed
  uint32_t exitCode = 0;
  std::string out;  // line ends as "\n": the "\r" of text-mode output removed
  std::string err;
};

// Runs `commandLine` in `directory` (the current one when empty) and waits for it.
ChildResult RunChild(const std::string& commandLine, const std::string& directory = "");

// The folder of the running test program, with a trailing backslash.
std::string ProgramFolder();

}  // namespace wine_testing
