// Background programs for tests.
#include "running_program.h"

namespace framewatch_standin {

// Launches a command line and keeps the process handle and id, so the destructor can end whatever
// is still running. When the launch fails the handle stays empty, and then WaitForExit reports
// true and Terminate does nothing.
RunningProgram::RunningProgram(const std::string& commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info)) {
    return;
  }
  ::CloseHandle(info.hThread);
  process_.reset(info.hProcess);
  processId_ = info.dwProcessId;
}

RunningProgram::~RunningProgram() { Terminate(); }

bool RunningProgram::WaitForExit(uint32_t timeoutMs) {
  return !process_ || ::WaitForSingleObject(process_.get(), timeoutMs) == WAIT_OBJECT_0;
}

void RunningProgram::Terminate() {
  if (!process_ || WaitForExit(0)) return;
  ::TerminateProcess(process_.get(), 1);
  // TerminateProcess only starts the ending, so this wait ensures the process is gone on return.
  WaitForExit(INFINITE);
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string self(path, length);
  // The + 1 keeps the trailing backslash, so a file name can be appended directly.
  return self.substr(0, self.find_last_of('\\') + 1);
}

}  // namespace framewatch_standin
