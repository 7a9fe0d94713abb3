// The soak's look at the service's live state record (frames/live_state.h), opened for
// reading only, as lumora-ctl reads it.
#pragma once

#include <optional>

#include "quiet_reading.h"

namespace soak::win32 {

// What the record says now; none when the service publishes none, or one of another
// version, or one that stays mid-write.
std::optional<ServiceView> ReadServiceView();

}  // namespace soak::win32
