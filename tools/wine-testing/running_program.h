// For tests: a program started in the background, ended when the object goes.
#pragma once

#include <cstdint>
#include <string>

namespace wine_testing {

class RunningProgram {
 public:
  explicit RunningProgram(const std::string& commandLine);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return process_ != nullptr; }
  uint32_t processId() const { return processId_; }
  // True once the program has ended, waiting up to `timeoutMs`.
  bool WaitForExit(uint32_t timeoutMs);
  void Terminate();

 private:
  void* process_ = nullptr;  // the process handle, owned
  uint32_t processId_ = 0;
};

}  // namespace wine_testing
