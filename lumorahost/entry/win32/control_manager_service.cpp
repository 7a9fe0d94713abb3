// The removal's service through the control manager.
#include "entry/win32/control_manager_service.h"

namespace entry::win32 {

// Carries out each step of the removal as a Win32 call on the handle given at construction; Query,
// Stop and Delete answer 0 or the code from GetLastError. A failed Query leaves the caller's
// status as it was.
uint32_t ControlManagerService::Query(service::ServiceStatus& status) {
  SERVICE_STATUS current{};
  if (!::QueryServiceStatus(service_, &current)) return ::GetLastError();
  status = service::ServiceStatus{current.dwServiceType,
                                  current.dwCurrentState,
                                  current.dwControlsAccepted,
                                  current.dwWin32ExitCode,
                                  current.dwServiceSpecificExitCode,
                                  current.dwCheckPoint,
                                  current.dwWaitHint};
  return 0;
}

uint32_t ControlManagerService::Stop() {
  SERVICE_STATUS ignored{};
  return ::ControlService(service_, SERVICE_CONTROL_STOP, &ignored) ? 0 : ::GetLastError();
}

uint32_t ControlManagerService::Delete() {
  if (!::DeleteService(service_)) return ::GetLastError();
  // Reached only after the deletion was accepted, so a refused one keeps the event sources.
  // Refusals here go to out_ and leave the result at 0.
  UnregisterEventSources(sources_, out_);
  return 0;
}

void ControlManagerService::Pause(uint32_t milliseconds) { ::Sleep(milliseconds); }

}  // namespace entry::win32
