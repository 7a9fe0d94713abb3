// For tests: a program started in the background, ended when the object goes.
#pragma once

#include <cstdint>
#include <string>

#include "unique_handle.h"

namespace wine_testing {

class RunningProgram {
 public:
  explicit RunningProgram(const std::string& commandLine);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return static_cast<bool>(process_); }
  uint32_t processId() const { return processId_; }
  // True once the program has ended, waiting up to `timeoutMs`.
  bool WaitForExit(uint32_t timeoutMs);
  void Terminate();

 private:
  win32_handles::UniqueKernelHandle process_;
  uint32_t processId_ = 0;
};

}  // namespace wine_testing
