// Stopping and deleting the installed service, and saying how it stands.
#include "entry/service_removal.h"

#include "entry/failure_line.h"

namespace entry {

namespace {

using service::ServiceStatus;

bool Starting(const ServiceStatus& status) {
  return status.dwCurrentState == service::kStateStartPending ||
         (status.dwCurrentState == service::kStateRunning &&
          (status.dwControlsAccepted & service::kAcceptStop) == 0);
}

// A start or a stop in progress: the stop control would be refused.
bool Settling(const ServiceStatus& status) {
  return Starting(status) || status.dwCurrentState == service::kStateStopPending;
}

const wchar_t* HowItStands(const ServiceStatus& status) {
  if (Starting(status)) return L"still starting";
  switch (status.dwCurrentState) {
    case service::kStateStopPending:
      return L"still stopping";
    case service::kStateRunning:
      return L"still running";
    case service::kStatePaused:
      return L"paused";
    case service::kStatePausePending:
      return L"pausing";
    case service::kStateContinuePending:
      return L"resuming";
    default:
      return L"not stopped";
  }
}

uint32_t NotRemoved(std::wostream& out, const wchar_t* name, const ServiceStatus& status,
                    uint32_t code) {
  out << name << L" is not removed: it is " << HowItStands(status) << L".\n" << std::flush;
  return code;
}

// Waits, within kSettleWaitMs, for a start or stop in progress to end. 0, or the code of a
// status query that failed.
uint32_t AwaitSettled(InstalledService& service, const wchar_t* name, ServiceStatus& status,
                      std::wostream& out) {
  if (!Settling(status)) return 0;
  const bool starting = Starting(status);
  out << name << (starting ? L" is starting" : L" is stopping") << L"; waiting up to "
      << kSettleWaitMs / 1000 << L" s for its " << (starting ? L"start" : L"stop") << L" to end.\n"
      << std::flush;
  for (uint32_t waited = 0; Settling(status) && waited < kSettleWaitMs; waited += kLookIntervalMs) {
    service.Pause(kLookIntervalMs);
    if (const uint32_t code = service.Query(status)) return code;
  }
  return 0;
}

// The stop that the service took, followed with a dot for every further second it is
// pending. 0 once the service is stopped, else the code that leaves it in place.
uint32_t FollowStop(InstalledService& service, const wchar_t* name, ServiceStatus& status,
                    std::wostream& out) {
  out << L"Stopping " << name << L"." << std::flush;
  service.Pause(kLookIntervalMs);
  uint32_t code = service.Query(status);
  while (code == 0 && status.dwCurrentState == service::kStateStopPending) {
    out << L"." << std::flush;
    service.Pause(kLookIntervalMs);
    code = service.Query(status);
  }
  out << L"\n";
  if (code != 0) return WriteFailure(out, L"QueryServiceStatus", code);
  if (status.dwCurrentState == service::kStateStopped) {
    out << name << L" is stopped.\n" << std::flush;
    return 0;
  }
  out << name << L" failed to stop.\n";
  return NotRemoved(out, name, status, kErrorTimeout);
}

}  // namespace

uint32_t StopAndDelete(InstalledService& service, const wchar_t* name, std::wostream& out) {
  ServiceStatus status{};
  if (const uint32_t code = service.Query(status)) {
    return WriteFailure(out, L"QueryServiceStatus", code);
  }
  if (const uint32_t code = AwaitSettled(service, name, status, out)) {
    return WriteFailure(out, L"QueryServiceStatus", code);
  }
  if (Settling(status)) return NotRemoved(out, name, status, kErrorServiceCannotAcceptControl);

  if (status.dwCurrentState != service::kStateStopped) {
    if (const uint32_t refused = service.Stop()) {
      // The refusal of a service that has stopped by itself in the meantime.
      if (const uint32_t code = service.Query(status)) {
        return WriteFailure(out, L"QueryServiceStatus", code);
      }
      if (status.dwCurrentState != service::kStateStopped) {
        WriteFailure(out, L"ControlService", refused);
        return NotRemoved(out, name, status, refused);
      }
    } else if (const uint32_t code = FollowStop(service, name, status, out)) {
      return code;
    }
  }

  if (const uint32_t code = service.Delete()) return WriteFailure(out, L"DeleteService", code);
  out << name << L" is removed.\n" << std::flush;
  return 0;
}

}  // namespace entry
