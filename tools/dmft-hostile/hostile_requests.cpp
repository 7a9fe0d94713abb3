#include "hostile_requests.h"

#include <cstdint>

#include "channel/dmft_channel.h"

namespace dmft_hostile {

std::vector<Header> ExtremeHeaders() {
  constexpr uint32_t kLargest = 0xFFFFFFFFu;
  const uint32_t widths[] = {0, 1, 2, 3, 640, 1921, 65536, 0x7FFFFFFFu, kLargest};
  const uint32_t heights[] = {0, 1, 2, 3, 480, 1081, 65536, kLargest};
  const uint32_t formats[] = {0, DMFT_FORMAT_NV12, DMFT_FORMAT_YUY2, 3, kLargest};
  std::vector<Header> headers;
  for (const uint32_t width : widths) {
    // Below the row, the row of each format, above it, and the largest.
    const uint32_t strides[] = {width == 0 ? 0 : width - 1, width, width * 2 + 64, kLargest};
    for (const uint32_t height : heights) {
      for (const uint32_t stride : strides) {
        for (const uint32_t format : formats) headers.push_back({width, height, stride, format});
      }
    }
  }
  return headers;
}

uint64_t WritableBytes(const Header& h) {
  // A format the service does not know is answered with its input, untouched.
  if (h.format != DMFT_FORMAT_NV12 && h.format != DMFT_FORMAT_YUY2) return 0;
  // Each product of two fields fits in 64 bits; once it is within the channel's size, the
  // frame's size made from it cannot overflow. A YUY2 frame is packed: its stride plays
  // no part.
  const uint64_t product =
      h.format == DMFT_FORMAT_YUY2 ? uint64_t{h.width} * h.height : uint64_t{h.height} * h.stride;
  if (product > DMFT_MAX_FRAME_BYTES) return 0;
  const uint64_t frame = dmft_sim::FrameBytes(h);
  return frame <= DMFT_MAX_FRAME_BYTES ? frame : 0;
}

}  // namespace dmft_hostile
