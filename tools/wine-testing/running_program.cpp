// Background programs for tests.
#include "running_program.h"

#include <windows.h>

namespace wine_testing {

// Starts a program that inherits no handles through the call, and keeps its process handle so that
// it can be waited for and ended. If the start fails, process_ stays empty: WaitForExit then
// returns true at once and Terminate does nothing.
RunningProgram::RunningProgram(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    return;
  }
  const win32_handles::UniqueKernelHandle thread(info.hThread);  // not needed: closed on return
  process_.reset(info.hProcess);
  processId_ = info.dwProcessId;
}

RunningProgram::~RunningProgram() { Terminate(); }

bool RunningProgram::WaitForExit(uint32_t timeoutMs) {
  return !process_ || ::WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

// Does nothing when the program has already ended, so the destructor may follow an explicit call.
// The last wait is needed because TerminateProcess returns before the process is gone.
void RunningProgram::Terminate() {
  if (!process_ || WaitForExit(0)) return;
  ::TerminateProcess(process_.get(), 1);
  WaitForExit(INFINITE);
}

}  // namespace wine_testing
