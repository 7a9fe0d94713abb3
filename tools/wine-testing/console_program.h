// For tests: a console program started in the background with its standard input on a
// pipe the test holds and its output (standard output and error together) collected as
// it comes. Ended when the object goes, if it still runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "unique_handle.h"

namespace wine_testing {

class ConsoleProgram {
 public:
  explicit ConsoleProgram(const std::string& commandLine);
  ~ConsoleProgram();
  ConsoleProgram(const ConsoleProgram&) = delete;
  ConsoleProgram& operator=(const ConsoleProgram&) = delete;

  bool started() const { return static_cast<bool>(process_); }
  // True once the output holds `text`, waiting up to `timeoutMs`.
  bool WaitForOutput(const std::string& text, uint32_t timeoutMs);
  // The output so far, line ends as "\n".
  std::string Output();
  // Closes the program's standard input: it reads the end of it.
  void CloseInput();
  // True once the program has ended, waiting up to `timeoutMs`; its exit code then, and
  // its whole output in Output().
  bool WaitForExit(uint32_t timeoutMs, uint32_t& exitCode);

 private:
  win32_handles::UniqueKernelHandle process_;
  win32_handles::UniqueKernelHandle input_;       // the write end of the program's standard input
  win32_handles::UniqueKernelHandle outputRead_;  // the read end of its output
  std::mutex mutex_;
  std::string output_;
  std::atomic<bool> readerDone_{false};
  std::thread reader_;  // last: it starts once everything above is set
};

}  // namespace wine_testing
