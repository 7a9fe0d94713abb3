// Reading the live state record.
#include "win32/service_view.h"

#include <windows.h>

#include "frames/live_state.h"
#include "frames/live_state_access.h"
#include "unique_handle.h"

namespace soak::win32 {

// Maps the named live state for reading, has live_state::Read fill a local record from it, and
// builds the ServiceView from that record alone, not from the mapping. A failed open, map, version
// check or read gives nullopt.
std::optional<ServiceView> ReadServiceView() {
  const win32_handles::UniqueKernelHandle mapping(
      ::OpenFileMappingA(FILE_MAP_READ, FALSE, LUMORA_LIVE_STATE_NAME));
  if (!mapping) return std::nullopt;
  const win32_handles::UniqueMappedView view(
      ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, LUMORA_LIVE_STATE_BYTES));
  if (!view) return std::nullopt;
  const auto* words = static_cast<const uint32_t*>(view.get());
  LumoraLiveState record{};
  // The version is tested first: with another version the || skips Read, so a different layout is
  // not interpreted.
  if (words[0] != LUMORA_LIVE_STATE_VERSION || !live_state::Read(words, record)) {
    return std::nullopt;
  }
  ServiceView seen;
  seen.running = record.serviceState == LUMORA_SERVICE_RUNNING;
  seen.selectionRequested = record.selectionRequested;
  seen.selectionInForce = record.selectionInForce;
  seen.setupRunning = record.setupRunning != 0;
  seen.setups = record.setups;
  seen.sdkReady = record.sdkHealth == LUMORA_SDK_READY;
  seen.sdkRecoveries = record.sdkRecoveries;
  return seen;
}

}  // namespace soak::win32
