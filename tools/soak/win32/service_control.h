// The soak's hold on the service through the control manager: start, stop, its state,
// its process and that process's handle count.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "unique_handle.h"

namespace soak::win32 {

class ServiceControl {
 public:
  explicit ServiceControl(const wchar_t* name);
  ServiceControl(const ServiceControl&) = delete;
  ServiceControl& operator=(const ServiceControl&) = delete;

  // Whether the service could be opened; otherwise the system's error code.
  bool opened() const { return static_cast<bool>(service_); }
  uint32_t openError() const { return openError_; }

  // Starts the service and waits up to `timeoutMs` for it to run; false with the reason.
  bool Start(uint32_t timeoutMs, std::string& reason);
  // Stops the service, waits up to `timeoutMs` for it to be stopped and for its process
  // to end; false with the reason.
  bool Stop(uint32_t timeoutMs, std::string& reason);
  // The service process's open handles, or -1 when it cannot be read.
  int HandleCount();
  uint32_t ProcessId();

 private:
  DWORD State(DWORD* exitCode = nullptr, DWORD* processId = nullptr);
  bool WaitForState(DWORD state, uint32_t timeoutMs);

  win32_handles::UniqueServiceHandle manager_;
  win32_handles::UniqueServiceHandle service_;  // closed before the manager
  uint32_t openError_ = 0;
};

}  // namespace soak::win32
