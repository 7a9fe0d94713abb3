// The size of the frame that a request's header describes, and the capacity guard that
// keeps every copy and every picture handed on inside the frame buffers.
#pragma once

#include <cstdint>

#include "channel/dmft_channel.h"
#include "diagnostics/repeated_message.h"

namespace channel {

inline constexpr uint32_t kMaxFrameBytes = DMFT_MAX_FRAME_BYTES;

struct FrameGeometry {
  uint32_t width;
  uint32_t height;
  uint32_t stride;
  uint32_t mediaFormat;
  bool operator==(const FrameGeometry&) const = default;
};

struct FrameSizeCheck {
  uint64_t frameBytes;  // the frame's size by the rule, in 64 bits (saturated)
  bool knownFormat;
  bool fits;  // within kMaxFrameBytes
};

// The rule alone: NV12 and unknown formats height x stride x 3 / 2, YUY2 width x height x 2
// (a YUY2 frame is packed: its header's stride plays no part).
FrameSizeCheck CheckFrameSize(const FrameGeometry& geometry);

// The rule as the frame worker applies it to every request, with its messages: an
// unknown format is reported, a frame that does not fit once per change of geometry (a
// report held back by the repeat rule is made at a later request of that geometry),
// both as repeating messages of the frame path (so a peer that changes the header with
// every request gets at most one entry a second from each).
class FrameSizeRule {
 public:
  explicit FrameSizeRule(diagnostics::MillisecondClock clock = diagnostics::SteadyMilliseconds)
      : unknownFormat_(clock), tooLarge_(clock) {}

  // FrameSize for the header, or false when the request must be answered untouched.
  bool Apply(const FrameGeometry& geometry, uint32_t& frameSize);

 private:
  diagnostics::RepeatedMessage unknownFormat_;
  diagnostics::RepeatedMessage tooLarge_;
  // The geometry of the refusals under way, and whether their message was written: one
  // held back by the repeat rule is written at a later request of the same geometry.
  bool refusalReported_ = false;
  FrameGeometry refused_{};
};

}  // namespace channel
