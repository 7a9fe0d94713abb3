// The sentinels of the result buffer and the check of an answer.
#include "engine/transform/fuzz/answer_check.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace engine::fuzzing {

// Tries 0x00, 0x55 and 0xAA in turn. At most two values are barred at a byte, so the third always
// fits: input 0x00 and expected 0x55 give 0xAA. `expected`, when present, must hold at least
// r.bytes bytes.
std::vector<uint8_t> Sentinels(const Request& r,
                               const std::optional<std::vector<uint8_t>>& expected) {
  std::vector<uint8_t> sentinels(r.bytes);
  for (size_t i = 0; i < r.bytes; ++i) {
    uint8_t candidate = 0x00;
    while (candidate == r.input[i] || (expected && candidate == (*expected)[i])) candidate += 0x55;
    sentinels[i] = candidate;
  }
  return sentinels;
}

bool AnswerIsWhole(const Request& r, uint32_t frameSize, TransformResult result,
                   const std::optional<std::vector<uint8_t>>& expected,
                   const std::vector<uint8_t>& sentinels, const uint8_t* output) {
  switch (result) {
    case TransformResult::Processed: {
      if (!expected) return false;
      const size_t stride = PictureRowPitch(r);
      const size_t rows = PictureRows(r), rowBytes = PictureRowBytes(r);
      for (size_t i = 0; i < r.bytes; ++i) {
        // With a stride of 8 and 6 picture bytes a row, byte 14 is row 1, column 6: padding, not
        // picture.
        const bool inPicture = i / stride < rows && i % stride < rowBytes;
        // Padding may hold the input's bytes because the scaled path copies the whole padded frame
        // before laying the picture's rows over it.
        if (inPicture ? output[i] != (*expected)[i]
                      : output[i] != sentinels[i] && output[i] != r.input[i]) {
          return false;
        }
      }
      return true;
    }
    case TransformResult::PassedThrough:
      // frameSize must not exceed r.bytes, or the tail's range would run backwards.
      return std::memcmp(output, r.input, frameSize) == 0 &&
             std::equal(output + frameSize, output + r.bytes, sentinels.begin() + frameSize);
    case TransformResult::OutputUntouched:
      // NV12 never gets this result: its failed sync copies the input through or keeps the frame.
      return !r.nv12 && std::equal(output, output + r.bytes, sentinels.begin());
    case TransformResult::SdkKeptFrame:
      return std::equal(output, output + r.bytes, sentinels.begin());
  }
  return false;
}

}  // namespace engine::fuzzing
