// A service host's whole state: the channel's objects and frame words, the frame buffers,
// the effects engine's state, what the frame worker and the processing thread share, and
// their counts.
// The entry point owns one (lumorahost.exe, lumora-foreground, or a test) and the effects
// service hands it to each thread.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"
#include "frames/frame_path.h"
#include "frames/path_counters.h"

namespace frames {

struct HostState : engine::EngineState {
  explicit HostState(const engine::EngineServices& services) : EngineState(services) {}

  // The input buffers a frame is handed over in: 0 InputFrameBuffer, 1 the spare.
  uint8_t* InputBuffer(uint32_t index) {
    return index == 0 ? Buffers.InputFrameBuffer.data() : Path.SpareInputBuffer.data();
  }

  FramePath Path;
  PathCounters Counters;
};

}  // namespace frames
