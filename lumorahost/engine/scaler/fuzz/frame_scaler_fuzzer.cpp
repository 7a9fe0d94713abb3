// Any request header through the path a tall NV12 frame takes: the frame-size guard sizes
// the frame, the processing-size rule picks the SDK's size, and the frame is scaled down
// into a buffer of exactly that size and the result scaled back into one of exactly the
// frame's size, each completed by the remainder fill. Every buffer is allocated to its
// exact size, so any read or write outside one is caught; each scaled picture must equal
// the reference scaler's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "channel/frame_size.h"
#include "diagnostics/log_message.h"
#include "engine/scaler/nv12_literal_scaler.h"
#include "engine/scaler/nv12_scaler.h"
#include "engine/transform/processing_size.h"

namespace {

// The fast scaler and the reference into exact-size buffers that start out alike; the
// two results must be the same byte for byte.
std::vector<uint8_t> ScaleBoth(scaler::ColumnPlanCache& plans, const std::vector<uint8_t>& source,
                               int32_t sourceWidth, int32_t sourceHeight, int32_t width,
                               int32_t height) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
  std::vector<uint8_t> fast(bytes, 0x5a);
  std::vector<uint8_t> literal(bytes, 0x5a);
  ScaleNV12Frame(plans, source.data(), fast.data(), sourceWidth, sourceHeight, width, height);
  ScaleNV12FrameLiteral(source.data(), literal.data(), sourceWidth, sourceHeight, width, height);
  if (fast != literal) std::abort();
  FillScaledRemainder(fast.data(), width, height);
  return fast;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DiagnosticMode.store(2);  // the messages are formatted, then dropped
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 * sizeof(uint32_t)) return 0;
  uint32_t header[4];  // dwWidth, dwHeight, dwStride, dwMediaFormat
  std::memcpy(header, data, sizeof header);
  static channel::FrameSizeRule rule;
  // Kept from input to input, as the transform keeps its own from frame to frame.
  static scaler::ColumnPlanCache plans;
  uint32_t frameSize = 0;
  if (header[3] != DMFT_FORMAT_NV12 ||
      !rule.Apply({header[0], header[1], header[2], header[3]}, frameSize)) {
    return 0;
  }
  const auto width = static_cast<int32_t>(header[0]);
  const auto height = static_cast<int32_t>(header[1]);
  if (header[0] > INT32_MAX || header[1] > INT32_MAX || header[2] > INT32_MAX ||
      !engine::ProcessableNV12(width, height, static_cast<int32_t>(header[2]))) {
    return 0;
  }
  const engine::ProcessingSize processing = engine::NV12ProcessingSize(width, height);
  if (!processing.scaled) return 0;

  // The frame as the transform hands it to the scaler: rows packed, filled from the rest
  // of the input so that the pictures differ from run to run.
  std::vector<uint8_t> frame(static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2);
  const uint8_t* pattern = data + sizeof header;
  const size_t patternBytes = size - sizeof header;
  for (size_t i = 0; i < frame.size(); ++i) {
    frame[i] = patternBytes == 0 ? static_cast<uint8_t>(i * 31) : pattern[i % patternBytes];
  }
  const std::vector<uint8_t> scaled =
      ScaleBoth(plans, frame, width, height, processing.width, processing.height);
  ScaleBoth(plans, scaled, processing.width, processing.height, width, height);
  return 0;
}
