// Finding the processes of one executable in a snapshot, and ending them.
#include "process_list.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cwchar>

#include "unique_handle.h"

namespace wine_testing {

// Matches executable names against a snapshot of the system's processes, and uses that search both
// to wait for processes and to end them. EndProcessesNamed polls until none is left or the
// deadline passes, then searches afresh and terminates what it finds. A snapshot that cannot be
// taken gives an empty list, the same as no match.
std::vector<uint32_t> ProcessesNamed(const wchar_t* exeName) {
  std::vector<uint32_t> ids;
  const win32_handles::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more;
       more = ::Process32NextW(snapshot.get(), &entry)) {
    if (::_wcsicmp(entry.szExeFile, exeName) == 0) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

int EndProcessesNamed(const wchar_t* exeName, uint32_t timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  while (!ProcessesNamed(exeName).empty() && ::GetTickCount64() < deadline) ::Sleep(100);
  int ended = 0;
  for (const uint32_t id : ProcessesNamed(exeName)) {
    const win32_handles::UniqueKernelHandle process(
        ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    // A process that has ended since the snapshot, or that cannot be opened, is passed over and
    // not counted.
    if (!process) continue;
    if (::TerminateProcess(process.get(), 1)) {
      ::WaitForSingleObject(process.get(), 5000);
      ++ended;
    }
  }
  return ended;
}

}  // namespace wine_testing
