// How lumorahost -remove takes the installed service down: a start (or a stop) in progress
// is let end first, within a bound; the service is stopped; and it is deleted only once it
// is stopped. Each outcome is said on the console and given back as the exit code.
#pragma once

#include <cstdint>
#include <ostream>

#include "service/service_status.h"

namespace entry {

// The installed service as the removal drives it; the control manager's in the program,
// a scripted one in tests. Each operation answers 0 or the system error code it was
// refused with.
class InstalledService {
 public:
  virtual uint32_t Query(service::ServiceStatus& status) = 0;
  // Sends the stop control.
  virtual uint32_t Stop() = 0;
  // Deletes the service with what was installed for it.
  virtual uint32_t Delete() = 0;
  // Lets `milliseconds` pass before the next look at the status.
  virtual void Pause(uint32_t milliseconds) = 0;

 protected:
  ~InstalledService() = default;
};

// A service takes no stop while it starts (lumorahost shows itself running from its
// start's first moment, accepting no control until the start is done) or while it stops.
// The removal waits this long for either to end: the time the control manager gives a
// service's start by default, far beyond lumorahost's own start (at most 3 s of waiting
// for a held channel) and stop (10 s).
inline constexpr uint32_t kSettleWaitMs = 30000;
// The removal looks at the status once a second, while it waits and while the service
// stops.
inline constexpr uint32_t kLookIntervalMs = 1000;

// The system error codes of a removal that leaves the service in place: still starting or
// stopping after kSettleWaitMs (ERROR_SERVICE_CANNOT_ACCEPT_CTRL), or not stopped by the
// stop it took (ERROR_TIMEOUT, the code lumorahost's stop fails with when its threads have
// not ended in time).
inline constexpr uint32_t kErrorServiceCannotAcceptControl = 1061;
inline constexpr uint32_t kErrorTimeout = 1460;

// Stops `service` (named `name` in the messages) if it runs and deletes it, writing the
// steps to `out`. Returns 0 once it is deleted, else the code of the step that left it in
// place, after a line that says how it stands.
uint32_t StopAndDelete(InstalledService& service, const wchar_t* name, std::wostream& out);

}  // namespace entry
