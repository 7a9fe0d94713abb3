// Child processes with captured output.
#include "child_process.h"

#include <windows.h>

#include <thread>

#include "unique_handle.h"

namespace wine_testing {
namespace {

// Runs a child process to its end with standard output and standard error on separate pipes, and
// hands back both texts with the exit code. RunChild makes the pipes, starts the child and drops
// its own write ends, then has ReadAll drain one pipe on a second thread and the other on the
// calling thread. ReadAll gathers text until a read fails or yields nothing, and strips carriage
// returns only afterwards.
std::string ReadAll(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  std::string plain;
  for (char ch : text) {
    if (ch != '\r') plain.push_back(ch);
  }
  return plain;
}

}  // namespace

ChildResult RunChild(const std::string& commandLine, const std::string& directory) {
  ChildResult result;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  win32_handles::UniqueKernelHandle outRead, outWrite, errRead, errWrite;
  if (!::CreatePipe(outRead.put(), outWrite.put(), &inherit, 0) ||
      !::CreatePipe(errRead.put(), errWrite.put(), &inherit, 0)) {
    // The error is read before the return, because the handle destructors that run then may change
    // it.
    result.startError = ::GetLastError();
    return result;
  }
  ::SetHandleInformation(outRead.get(), HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead.get(), HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = outWrite.get();
  startup.hStdError = errWrite.get();
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    result.startError = ::GetLastError();
    return result;
  }
  const win32_handles::UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  result.started = true;
  // Our copies of the write ends must go, or the reads never see the end.
  outWrite.reset();
  errWrite.reset();

  // Both pipes are drained at once: if they were read in turn, a child that filled the second pipe
  // would block in its write while this side still waited on the first.
  std::thread errReader([&] { result.err = ReadAll(errRead.get()); });
  result.out = ReadAll(outRead.get());
  errReader.join();
  ::WaitForSingleObject(process.get(), INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  result.exitCode = code;
  return result;
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  const std::string self(path, length);
  return self.substr(0, self.find_last_of('\\') + 1);
}

}  // namespace wine_testing
