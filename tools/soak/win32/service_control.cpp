// Starting, stopping and watching the service through the control manager, and counting
// its process's handles.
#include "win32/service_control.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace soak::win32 {

ServiceControl::ServiceControl(const wchar_t* name) {
  manager_.reset(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (manager_) {
    service_.reset(
        ::OpenServiceW(manager_.get(), name, SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS));
  }
  // Both owners were empty, so the resets closed nothing and the error is still that of the open
  // that failed.
  if (!service_) openError_ = ::GetLastError();
}

// Gives 0, which is no service state, when the query fails; the out parameters are then left
// untouched.
DWORD ServiceControl::State(DWORD* exitCode, DWORD* processId) {
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!::QueryServiceStatusEx(service_.get(), SC_STATUS_PROCESS_INFO,
                              reinterpret_cast<BYTE*>(&status), sizeof status, &needed)) {
    return 0;
  }
  // The service shows itself running from the moment its start begins and takes the
  // stop once the start is over: until then it counts as starting.
  if (status.dwCurrentState == SERVICE_RUNNING &&
      (status.dwControlsAccepted & SERVICE_ACCEPT_STOP) == 0) {
    status.dwCurrentState = SERVICE_START_PENDING;
  }
  if (exitCode != nullptr) {
    *exitCode = status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR
                    ? status.dwServiceSpecificExitCode
                    : status.dwWin32ExitCode;
  }
  if (processId != nullptr) *processId = status.dwProcessId;
  return status.dwCurrentState;
}

// The state is read before the deadline is checked, so even a timeout of 0 gets one look. A failed
// query counts as not there yet and is polled again.
bool ServiceControl::WaitForState(DWORD state, uint32_t timeoutMs) {
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  while (State() != state) {
    if (::GetTickCount64() >= deadline) return false;
    ::Sleep(50);
  }
  return true;
}

bool ServiceControl::Start(uint32_t timeoutMs, std::string& reason) {
  if (!::StartServiceW(service_.get(), 0, nullptr)) {
    reason = "StartService failed with " + std::to_string(::GetLastError());
    return false;
  }
  // StartService returns before the service is up, so the outcome has to be polled for.
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  DWORD exitCode = 0;
  for (DWORD state = State(&exitCode); state != SERVICE_RUNNING; state = State(&exitCode)) {
    // A service just started is pending, so finding it stopped means that it gave up; its exit
    // code tells why.
    if (state == SERVICE_STOPPED) {
      reason = "the start failed with " + std::to_string(exitCode);
      return false;
    }
    if (::GetTickCount64() >= deadline) {
      reason = "not running after " + std::to_string(timeoutMs) + " ms";
      return false;
    }
    ::Sleep(50);
  }
  return true;
}

bool ServiceControl::Stop(uint32_t timeoutMs, std::string& reason) {
  // The process is opened before the stop, because `ProcessId` gives 0 once the service no longer
  // runs. The open handle also keeps the id from passing to another process.
  const DWORD id = ProcessId();
  const win32_handles::UniqueKernelHandle process(id == 0 ? nullptr
                                                          : ::OpenProcess(SYNCHRONIZE, FALSE, id));
  SERVICE_STATUS status{};
  bool stopped = ::ControlService(service_.get(), SERVICE_CONTROL_STOP, &status) != 0;
  if (!stopped) reason = "ControlService failed with " + std::to_string(::GetLastError());
  if (stopped && !WaitForState(SERVICE_STOPPED, timeoutMs)) {
    reason = "not stopped after " + std::to_string(timeoutMs) + " ms";
    stopped = false;
  }
  // A service can report itself stopped while its process is still ending. This wait has a
  // `timeoutMs` of its own, so a stop may take about twice that; it is skipped if the process
  // could not be opened.
  if (stopped && process && ::WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
    reason = "its process still runs " + std::to_string(timeoutMs) + " ms after the stop";
    stopped = false;
  }
  return stopped;
}

// A service still starting gives 0 as well, since `State` does not count it as running.
uint32_t ServiceControl::ProcessId() {
  DWORD id = 0;
  return State(nullptr, &id) == SERVICE_RUNNING ? id : 0;
}

namespace {

// The system's handle table as ntdll gives it (SystemHandleInformation, class 16): Wine
// answers GetProcessHandleCount with 0, but lists every process's handles here.
struct SystemHandleEntry {
  ULONG ownerProcessId;
  BYTE objectType;
  BYTE flags;
  USHORT handle;
  void* object;
  ULONG access;
};
struct SystemHandleTable {
  ULONG count;
  // The first of `count` entries that follow one another in the buffer.
  SystemHandleEntry entries[1];
};
// Holds for 64-bit builds only: the pointer puts the entries at offset 8 and pads each from 20
// bytes to 24.
static_assert(sizeof(SystemHandleEntry) == 24 && offsetof(SystemHandleTable, entries) == 8);
using QuerySystemInformation = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

int HandlesOf(DWORD processId) {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "NtQuerySystemInformation")));
  if (query == nullptr) return -1;
  std::vector<uint8_t> table(1 << 20);
  LONG status = kInfoLengthMismatch;
  // The table's size is not known beforehand and can grow between calls, so the buffer starts at 1
  // MiB and at least doubles until the answer fits. Past 256 MiB the loop gives up with the
  // mismatch still in `status`, which ends in -1.
  while (status == kInfoLengthMismatch && table.size() <= (1u << 28)) {
    ULONG needed = 0;
    status =
        query(kSystemHandleInformation, table.data(), static_cast<ULONG>(table.size()), &needed);
    if (status == kInfoLengthMismatch) table.resize(std::max<size_t>(table.size() * 2, needed));
  }
  if (status != 0) return -1;
  const auto* handles = reinterpret_cast<const SystemHandleTable*>(table.data());
  int count = 0;
  for (ULONG i = 0; i < handles->count; ++i) {
    if (handles->entries[i].ownerProcessId == processId) ++count;
  }
  return count;
}

}  // namespace

// -1 stands for no running process as well as for a failed query, so it can't be taken for a count
// of zero.
int ServiceControl::HandleCount() {
  const DWORD id = ProcessId();
  return id == 0 ? -1 : HandlesOf(id);
}

}  // namespace soak::win32
