// The process-wide state of the current frame and the two frame buffers, shared by the
// frame worker, the processing thread and the effects engine for the life of the process.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "channel/frame_size.h"

namespace channel {

// Words that several threads read and write whole, without a lock.
struct FrameStateWords {
  std::atomic<uint32_t> FrameWidth{1920};
  std::atomic<uint32_t> FrameHeight{1080};
  std::atomic<uint32_t> FrameStride{0};
  std::atomic<uint32_t> FrameMediaFormat{DMFT_FORMAT_NV12};
  std::atomic<uint32_t> FrameSize{0};
  std::atomic<int32_t> isSetupInProgress{0};
  std::atomic<int32_t> isServiceStopping{0};
};

// Static storage of fixed capacity: no frame-sized allocation ever happens per frame.
struct FrameBufferStore {
  alignas(64) std::array<uint8_t, kMaxFrameBytes> InputFrameBuffer;
  alignas(64) std::array<uint8_t, kMaxFrameBytes> OutputFrameBuffer;
};

extern FrameStateWords Frame;
extern FrameBufferStore Buffers;

// Puts every word back to its value at process start (a new service start, or a test).
void ResetFrameState();

}  // namespace channel
