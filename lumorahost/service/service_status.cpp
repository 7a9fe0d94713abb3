// The status sink in use.
#include <atomic>

#include "service/service_status.h"

#ifdef _WIN32
#include "service/win32/system_status_sink.inc"
#else
#include "service/native/system_status_sink.inc"
#endif

namespace service {

namespace {
std::atomic<StatusSink*> replacement{nullptr};
}  // namespace

StatusSink& CurrentStatusSink() {
  StatusSink* sink = replacement.load();
  return sink != nullptr ? *sink : SystemStatusSink();
}

void UseStatusSink(StatusSink* sink) { replacement.store(sink); }

}  // namespace service
