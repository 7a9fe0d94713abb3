// What the frame worker and the processing thread share besides the channel's events: the
// frame last handed over, with the geometry it was handed over with, the spare input
// buffer, and the results on their way back.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "channel/frame_size.h"
#include "frames/result_exchange.h"

namespace frames {

// Written by the worker before it sets the LOCAL start event, read by the processing
// thread after it has woken on it.
struct HandedFrame {
  channel::FrameGeometry geometry{};
  uint32_t frameSize = 0;
  uint32_t input = 0;  // the input buffer that holds the frame (HostState::InputBuffer)
  // The set-up period (isSetupInProgress) in force when the frame was handed over, 0 for
  // none: only a frame of the period ends it.
  int32_t setupPeriod = 0;
};

struct FramePath {
  HandedFrame handed;
  ResultExchange results;
  // The input buffer the worker copies the next frame into. A frame the SDK keeps (its
  // sync ran out) keeps its input buffer too, since the SDK still reads it: the processing
  // thread then turns the worker to the other buffer before it gives the idle token back.
  std::atomic<uint32_t> nextInput{0};
  alignas(64) std::array<uint8_t, channel::kMaxFrameBytes> SpareInputBuffer;
  // Frames handed to the processing thread since the process started: how many frames
  // the effects engine was given, beside how many the DMFT sent. The worker is its only
  // writer, so it adds with a plain load and store rather than a locked instruction.
  alignas(64) std::atomic<uint64_t> handedOver{0};
};

}  // namespace frames
