// Any 24-byte header through the frame-size rule as the frame worker applies it: a size
// that is let through must be the rule's, computed where nothing wraps, and keep every
// copy inside the frame buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "channel/frame_size.h"
#include "diagnostics/log_message.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DiagnosticMode.store(2);  // the messages are formatted, then dropped
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < DMFT_HEADER_BYTES) return 0;
  uint32_t header[6];  // dwWidth, dwHeight, dwStride, dwMediaFormat, dwCmd, dwServerStatus
  std::memcpy(header, data, sizeof header);
  const uint32_t width = header[0], height = header[1], stride = header[2], format = header[3];
  static channel::FrameSizeRule rule;
  uint32_t frameSize = 0;
  if (!rule.Apply({width, height, stride, format}, frameSize)) return 0;

  // The oracle's sizes in 128 bits, where no product of the header's fields can wrap.
  using Wide = unsigned __int128;
  const bool packed = format == DMFT_FORMAT_YUY2;
  const Wide expected = packed ? Wide{width} * height * 2 : Wide{height} * stride * 3 / 2;
  if (expected > channel::kMaxFrameBytes || frameSize != expected) std::abort();
  return 0;
}
