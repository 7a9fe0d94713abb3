// Console programs in the background.
#include "console_program.h"

#include <windows.h>

#include <chrono>

namespace wine_testing {

// Starts a program with its input and its merged output on pipes, and gathers the output on a
// reader thread while callers poll copies of it. The reader appends to output_ under mutex_, which
// Output also takes, and sets readerDone_ when its reads end. A pipe or start that fails leaves
// process_ empty, and WaitForExit then returns false. The destructor ends the process before it
// joins the reader, because the reader leaves its loop only once the pipe has no writer left.
ConsoleProgram::ConsoleProgram(const std::string& commandLine) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win32_handles::UniqueKernelHandle inRead, inWrite, outRead, outWrite;
  if (!::CreatePipe(inRead.put(), inWrite.put(), &inherit, 0)) return;
  if (!::CreatePipe(outRead.put(), outWrite.put(), &inherit, 0)) return;
  ::SetHandleInformation(inWrite.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead.get();
  startup.hStdOutput = outWrite.get();
  startup.hStdError = outWrite.get();
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  const BOOL created = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &info);
  // The child has its own copies of its ends; ours must go, or the reads never end.
  inRead.reset();
  outWrite.reset();
  if (!created) return;
  const win32_handles::UniqueKernelHandle thread(info.hThread);  // not needed: closed on return
  process_.reset(info.hProcess);
  input_ = std::move(inWrite);
  outputRead_ = std::move(outRead);
  reader_ = std::thread([this] {
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(outputRead_.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
      // The lock is taken after ReadFile returns, so a program that is silent for a long time does
      // not hold up Output().
      std::lock_guard lock(mutex_);
      for (DWORD i = 0; i < got; ++i) {
        if (buffer[i] != '\r') output_.push_back(buffer[i]);
      }
    }
    readerDone_.store(true);
  });
}

ConsoleProgram::~ConsoleProgram() {
  if (process_) {
    // A wait of 0 ms only asks whether the process has already ended. TerminateProcess returns
    // before the process is gone, hence the second wait.
    if (::WaitForSingleObject(process_.get(), 0) != WAIT_OBJECT_0) {
      ::TerminateProcess(process_.get(), 1);
    }
    ::WaitForSingleObject(process_.get(), INFINITE);
  }
  CloseInput();
  if (reader_.joinable()) reader_.join();
}

bool ConsoleProgram::WaitForOutput(const std::string& text, uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The whole output is searched each time, so text that came before the call counts, and so does
  // text split between two reads. The search comes before the deadline check: a timeout of 0 still
  // gets one look.
  while (Output().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::Sleep(10);
  }
  return true;
}

std::string ConsoleProgram::Output() {
  std::lock_guard lock(mutex_);
  return output_;
}

void ConsoleProgram::CloseInput() { input_.reset(); }

// exitCode is written only when the result is true. The wait for the reader comes on top of
// timeoutMs, at most 1000 sleeps of 5 ms, and does not change the result.
bool ConsoleProgram::WaitForExit(uint32_t timeoutMs, uint32_t& exitCode) {
  if (!process_ || ::WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  ::GetExitCodeProcess(process_.get(), &code);
  exitCode = code;
  // The output is whole once the reader has met the pipe's end: the process may have
  // ended before its last lines were read.
  for (int waited = 0; waited < 5000 && !readerDone_.load(); waited += 5) ::Sleep(5);
  return true;
}

}  // namespace wine_testing
