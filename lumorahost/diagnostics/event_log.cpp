// The choice of event-log writer, and the system's writer in the form of each build.
#include "diagnostics/event_log.h"

#include <atomic>

#ifdef _WIN32
#include "diagnostics/win32/system_event_log.inc"
#else
#include "diagnostics/native/system_event_log.inc"
#endif

namespace diagnostics {

namespace {
std::atomic<EventLogWriter*> replacement{nullptr};
}  // namespace

EventLogWriter& CurrentEventLog() {
  EventLogWriter* writer = replacement.load();
  return writer != nullptr ? *writer : SystemEventLog();
}

void UseEventLog(EventLogWriter* writer) { replacement.store(writer); }

}  // namespace diagnostics
