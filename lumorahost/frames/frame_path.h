// What the frame worker and the processing thread share besides the channel's events: the
// frame last handed over, with the geometry it was handed over with, and the results on
// their way back.
#pragma once

#include <atomic>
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
  // Frames handed to the processing thread since the process started: how many frames
  // the effects engine was given, beside how many the DMFT sent.
  std::atomic<uint64_t> handedOver{0};
};

}  // namespace frames
