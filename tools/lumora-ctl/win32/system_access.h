// What lumora-ctl asks of Windows: the control manager's state of LumoraSvc, the service's
// live state record, and the effect selection in the machine's registry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frames/live_state.h"

namespace lumora_ctl::win32 {

// The control manager's word for LumoraSvc's state: "running", "stopped", ...,
// "not installed", or why it cannot say.
std::string ServiceState();

struct LiveStateRead {
  std::optional<LumoraLiveState> record;
  std::string absent;  // why there is none
};

// The record under LUMORA_LIVE_STATE_NAME, opened for reading only.
LiveStateRead ReadLiveState();

// Writes `word` as KoSDKEffectEnum (REG_DWORD) under the effects key (kEffectsKey of
// ctl_messages.h), creating the key when it is missing (`created` then says so). 0, or the
// system's code.
uint32_t WriteSelection(uint32_t word, bool& created);

}  // namespace lumora_ctl::win32
