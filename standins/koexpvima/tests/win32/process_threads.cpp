// The threads of this process on Windows: its entries in a snapshot of the system's threads.
#include <windows.h>
#include <tlhelp32.h>

#include "tests/process_threads.h"
#include "unique_handle.h"

namespace koexp_standin::testing {

int ProcessThreads() {
  const win32_handles::UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return -1;
  const DWORD self = ::GetCurrentProcessId();
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  int threads = 0;
  for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
       more = ::Thread32Next(snapshot.get(), &entry)) {
    if (entry.th32OwnerProcessID == self) ++threads;
  }
  return threads;
}

}  // namespace koexp_standin::testing
