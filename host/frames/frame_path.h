// What the frame worker and the processing thread share besides the channel's events: the
// frame last handed over, with the geometry it was handed over with, and the results on
// their way back.
#pragma once

#include <cstdint>

#include "channel/frame_size.h"
#include "frames/result_exchange.h"

namespace frames {

// Written by the worker before it sets the LOCAL start event, read by the processing
// thread after it has woken on it; InputFrameBuffer holds the frame.
struct HandedFrame {
  channel::FrameGeometry geometry{};
  uint32_t frameSize = 0;
};

struct FramePath {
  HandedFrame handed;
  ResultExchange results;
};

extern FramePath Path;

}  // namespace frames
