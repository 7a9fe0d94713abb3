// What `lumora-ctl status` and `lumora-ctl watch` print, from the control manager's state
// and the service's live state record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frames/live_state.h"

namespace lumora_ctl {

// The lines of `status`: the control manager's word for the service (`serviceState`,
// "not installed" and such included), then the record's lines, or `absent` (why there is
// no record) in their place.
std::string StatusLines(const std::string& serviceState,
                        const std::optional<LumoraLiveState>& record, const std::string& absent);

// One line of `watch`: the rates between two records taken `elapsedMs` apart.
std::string RateLine(const LumoraLiveState& before, const LumoraLiveState& after,
                     uint64_t elapsedMs);

}  // namespace lumora_ctl
