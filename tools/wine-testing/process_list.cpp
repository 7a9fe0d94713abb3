#include "process_list.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

namespace wine_testing {

std::vector<uint32_t> ProcessesNamed(const wchar_t* exeName) {
  std::vector<uint32_t> ids;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return ids;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (::_wcsicmp(entry.szExeFile, exeName) == 0) ids.push_back(entry.th32ProcessID);
  }
  ::CloseHandle(snapshot);
  return ids;
}

int EndProcessesNamed(const wchar_t* exeName, uint32_t timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  while (!ProcessesNamed(exeName).empty() && ::GetTickCount64() < deadline) ::Sleep(100);
  int ended = 0;
  for (const uint32_t id : ProcessesNamed(exeName)) {
    const HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id);
    if (process == nullptr) continue;
    if (::TerminateProcess(process, 1)) {
      ::WaitForSingleObject(process, 5000);
      ++ended;
    }
    ::CloseHandle(process);
  }
  return ended;
}

}  // namespace wine_testing
