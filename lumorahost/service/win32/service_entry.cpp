// ServiceEntry and ControlDispatch.
#include "service/win32/service_entry.h"

#include "service/service_base.h"

VOID WINAPI ServiceEntry(DWORD argc, LPWSTR* argv) noexcept {
  CServiceBase* service = ActiveService.load();
  // Without an active service there is no name to register under.
  if (service == nullptr) return;
  const SERVICE_STATUS_HANDLE handle =
      ::RegisterServiceCtrlHandlerW(service->ServiceName(), ControlDispatch);
  if (handle == nullptr) {
    service->LogServiceError(L"RegisterServiceCtrlHandler", ::GetLastError());
    return;
  }
  // Must precede HandleStart, which reports a status under this handle at once.
  service->SetStatusHandle(handle);
  service->HandleStart(argc, argv);
}

VOID WINAPI ControlDispatch(DWORD control) noexcept {
  // Loaded once, so the null check and the call see the same pointer.
  if (CServiceBase* service = ActiveService.load()) service->HandleControl(control);
}
