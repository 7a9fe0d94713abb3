// The frame-size rule and the capacity guard.
#include "channel/frame_size.h"

#include <cstdint>

#include "diagnostics/log_message.h"

namespace channel {

FrameSizeCheck CheckFrameSize(const FrameGeometry& g) {
  FrameSizeCheck check{};
  check.knownFormat = g.mediaFormat == DMFT_FORMAT_NV12 || g.mediaFormat == DMFT_FORMAT_YUY2;
  // Each product of two 32-bit fields fits in 64 bits; what is computed from it
  // saturates (such a frame is refused whatever its exact size).
  if (g.mediaFormat == DMFT_FORMAT_YUY2) {
    const uint64_t pixels = uint64_t{g.width} * g.height;
    check.frameBytes = pixels > UINT64_MAX / 2 ? UINT64_MAX : pixels * 2;
  } else {
    const uint64_t plane = uint64_t{g.height} * g.stride;
    check.frameBytes = plane > UINT64_MAX / 3 ? UINT64_MAX : plane * 3 / 2;
  }
  check.fits = check.frameBytes <= kMaxFrameBytes;
  return check;
}

bool FrameSizeRule::Apply(const FrameGeometry& g, uint32_t& frameSize) {
  const FrameSizeCheck check = CheckFrameSize(g);
  if (!check.knownFormat) {
    unknownFormat_.LogA("Unknown Media Type=%d. ww=%d, hh=%d, stride=%d\n",
                        static_cast<int>(g.mediaFormat), static_cast<int>(g.width),
                        static_cast<int>(g.height), static_cast<int>(g.stride));
  }
  if (!check.fits) {
    if (!refusalReported_ || !(refused_ == g)) {
      refused_ = g;
      refusalReported_ = tooLarge_.LogA(
          "Frame refused: %llu bytes exceed the channel's %u. ww=%u, hh=%u, stride=%u, "
          "MediaType=%u. Answered unchanged.\n",
          static_cast<unsigned long long>(check.frameBytes), kMaxFrameBytes, g.width, g.height,
          g.stride, g.mediaFormat);
    }
    return false;
  }
  refusalReported_ = false;
  frameSize = static_cast<uint32_t>(check.frameBytes);
  return true;
}

}  // namespace channel
