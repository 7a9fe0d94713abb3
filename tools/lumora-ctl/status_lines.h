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
// no record) in their place. `nowMs` is the monotonic clock's reading (the record's times
// are of that clock).
std::string StatusLines(const std::string& serviceState,
                        const std::optional<LumoraLiveState>& record, const std::string& absent,
                        uint64_t nowMs);

// The SDK's health in words: "ready", "ready, recovered 2 times", "not ready for 12 s
// (CreateDevice failed with -5), next try in 4 s", ...
std::string SdkHealthWords(const LumoraLiveState& record, uint64_t nowMs);

// One line of `watch`: the rates between two records taken `elapsedMs` apart, and the
// SDK's health in words when it changed between them.
std::string RateLine(const LumoraLiveState& before, const LumoraLiveState& after,
                     uint64_t elapsedMs, uint64_t nowMs);

}  // namespace lumora_ctl
