// Any 24-byte header through the frame-size rule as the frame worker applies it: a size
// that is let through must be the rule's, and keep every copy and every picture inside
// the frame buffers.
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

  const bool packed = format == DMFT_FORMAT_YUY2;
  const uint64_t expected =
      packed ? uint64_t{width} * height * 2 : uint64_t{height} * stride * 3 / 2;
  const uint64_t picture = packed ? uint64_t{stride} * height : expected;
  if (frameSize != expected || frameSize > channel::kMaxFrameBytes ||
      picture > channel::kMaxFrameBytes) {
    std::abort();
  }
  return 0;
}
