// The worker thread's name on Windows: its description, which debuggers and tools show
// and Wine gives its Linux thread as well.
#include <windows.h>

#include <string>

#include "testing/koexp_standin_faults.h"
#include "worker_thread_name.h"

// In kernel32 since Windows 10 1607; MinGW's headers do not declare it.
extern "C" __declspec(dllimport) HRESULT WINAPI
    SetThreadDescription(HANDLE thread, PCWSTR description);

namespace koexp_standin {

void NameWorkerThread() {
  const std::string narrow(kWorkerThreadName);
  const std::wstring name(narrow.begin(), narrow.end());
  ::SetThreadDescription(::GetCurrentThread(), name.c_str());
}

}  // namespace koexp_standin
