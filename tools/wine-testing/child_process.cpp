// Child processes with captured output.
#include "child_process.h"

#include <windows.h>

#include <thread>

namespace wine_testing {
namespace {

struct Handle {
  HANDLE value = nullptr;
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  void Close() {
    if (value != nullptr) ::CloseHandle(value);
    value = nullptr;
  }
};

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
  Handle outRead, outWrite, errRead, errWrite;
  if (!::CreatePipe(&outRead.value, &outWrite.value, &inherit, 0) ||
      !::CreatePipe(&errRead.value, &errWrite.value, &inherit, 0)) {
    result.startError = ::GetLastError();
    return result;
  }
  ::SetHandleInformation(outRead.value, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(errRead.value, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = outWrite.value;
  startup.hStdError = errWrite.value;
  PROCESS_INFORMATION info{};
  std::string line = commandLine;
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info)) {
    result.startError = ::GetLastError();
    return result;
  }
  Handle process, thread;
  process.value = info.hProcess;
  thread.value = info.hThread;
  result.started = true;
  // Our copies of the write ends must go, or the reads never see the end.
  outWrite.Close();
  errWrite.Close();

  std::thread errReader([&] { result.err = ReadAll(errRead.value); });
  result.out = ReadAll(outRead.value);
  errReader.join();
  ::WaitForSingleObject(process.value, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.value, &code);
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
