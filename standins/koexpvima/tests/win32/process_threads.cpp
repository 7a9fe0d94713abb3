// The threads of this process on Windows: its entries in a snapshot of the system's
// threads, each named by its description.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

#include "tests/process_threads.h"
#include "unique_handle.h"

// In kernel32 since Windows 10 1607; MinGW's headers do not declare it.
extern "C" __declspec(dllimport) HRESULT WINAPI
    GetThreadDescription(HANDLE thread, PWSTR* description);

namespace koexp_standin::testing {

namespace {

// Calls `each` with the id of every thread of this process; false when there is no
// snapshot.
template <typename Each>
bool ForEachThread(Each each) {
  const win32_handles::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return false;
  const DWORD self = ::GetCurrentProcessId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == self) each(entry.th32ThreadID);
  }
  return true;
}

}  // namespace

int ProcessThreads() {
  int threads = 0;
  return ForEachThread([&](DWORD) { ++threads; }) ? threads : -1;
}

int ProcessThreadsNamed(const char* name) {
  const std::string narrow(name);
  const std::wstring wanted(narrow.begin(), narrow.end());
  int named = 0;
  const bool listed = ForEachThread([&](DWORD id) {
    const win32_handles::UniqueKernelHandle thread(
        ::OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, id));
    PWSTR description = nullptr;
    if (!thread || FAILED(::GetThreadDescription(thread.get(), &description))) return;
    if (wanted == description) ++named;
    ::LocalFree(description);
  });
  return listed ? named : -1;
}

}  // namespace koexp_standin::testing
