// The channel's share of a service host's state: the channel's objects, the words of the
// current frame and the two frame buffers, shared by the frame worker, the processing
// thread and the effects engine.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "channel/frame_channel.h"
#include "channel/frame_size.h"

namespace channel {

// Words that several threads read and write whole, without a lock. The worker writes the
// geometry of every request here, but the frame path hands each frame over with its own
// geometry (HandedFrame): the shipped program writes FrameWidth, FrameMediaFormat and
// FrameSize and never reads them, reads FrameHeight and FrameStride once (when the worker
// starts), and reads isSetupInProgress on every frame. They have a cache line of their
// own: the worker writes them on every request, and no word another thread writes in a
// loop may share its line.
struct alignas(64) FrameStateWords {
  std::atomic<uint32_t> FrameWidth{1920};
  std::atomic<uint32_t> FrameHeight{1080};
  std::atomic<uint32_t> FrameStride{0};
  std::atomic<uint32_t> FrameMediaFormat{DMFT_FORMAT_NV12};
  std::atomic<uint32_t> FrameSize{0};
  std::atomic<int32_t> isSetupInProgress{0};
};

// Fixed capacity, allocated once with the host: no frame-sized allocation ever happens per
// frame.
struct FrameBufferStore {
  alignas(64) std::array<uint8_t, kMaxFrameBytes> InputFrameBuffer;
  alignas(64) std::array<uint8_t, kMaxFrameBytes> OutputFrameBuffer;
};

struct ChannelState {
  FrameChannel Channel;
  FrameStateWords Frame;
  FrameBufferStore Buffers;
};

}  // namespace channel
