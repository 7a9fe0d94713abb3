// The status a service reports to the control manager, and where the reports go: the
// control manager in the service, a recording in tests.
#pragma once

#include <cstdint>

namespace service {

// The control manager's status record, field for field.
struct ServiceStatus {
  uint32_t dwServiceType;
  uint32_t dwCurrentState;
  uint32_t dwControlsAccepted;
  uint32_t dwWin32ExitCode;
  uint32_t dwServiceSpecificExitCode;
  uint32_t dwCheckPoint;
  uint32_t dwWaitHint;
};
static_assert(sizeof(ServiceStatus) == 28, "seven 32-bit fields, as the control manager reads");

inline constexpr uint32_t kServiceOwnProcess = 0x10;

inline constexpr uint32_t kStateStopped = 1;
inline constexpr uint32_t kStateStartPending = 2;
inline constexpr uint32_t kStateStopPending = 3;
inline constexpr uint32_t kStateRunning = 4;
inline constexpr uint32_t kStateContinuePending = 5;
inline constexpr uint32_t kStatePausePending = 6;
inline constexpr uint32_t kStatePaused = 7;

inline constexpr uint32_t kAcceptStop = 1;
inline constexpr uint32_t kAcceptPauseContinue = 2;
inline constexpr uint32_t kAcceptShutdown = 4;

inline constexpr uint32_t kControlStop = 1;
inline constexpr uint32_t kControlPause = 2;
inline constexpr uint32_t kControlContinue = 3;
inline constexpr uint32_t kControlInterrogate = 4;
inline constexpr uint32_t kControlShutdown = 5;

// The handle that registering the control handler gave; null before that.
using StatusHandle = void*;

class StatusSink {
 public:
  // Hands the whole record to the control manager under `handle`.
  virtual void SetStatus(StatusHandle handle, const ServiceStatus& status) = 0;

 protected:
  ~StatusSink() = default;
};

// The control manager. The native build has none: reports go nowhere there.
StatusSink& SystemStatusSink();

}  // namespace service
