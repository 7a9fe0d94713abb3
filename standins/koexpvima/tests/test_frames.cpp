// Test frames.
#include "test_frames.h"

#include <algorithm>

namespace koexp_standin::testing {

// Builds a picture record over an owned buffer whose known fill makes stray writes visible. The
// record's fields are set first because Rows reads them to size the buffer: NV12 at 4 x 4 with
// stride 4 takes 4 * 6 + 64 = 88 bytes.
TestFrame::TestFrame(int32_t format, int32_t width, int32_t height, int32_t stride) {
  record.format = format;
  record.width = width;
  record.height = height;
  record.stride = stride;
  bytes.assign(static_cast<size_t>(stride) * Rows() + kGuardBytes, kUntouched);
  record.data = bytes.data();
}

size_t TestFrame::Rows() const {
  const auto height = static_cast<size_t>(record.height);
  return record.format == kKoExpFormatNv12 ? height + height / 2 : height;
}

size_t TestFrame::RowBytes() const {
  const auto width = static_cast<size_t>(record.width);
  return record.format == kKoExpFormatYuy2 ? width * 2 : width;
}

void TestFrame::FillPattern() {
  // i * 7 alone would repeat every 256 bytes; i / 13 shifts it, so byte 0 holds 0 and byte 256
  // holds 19.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 13);
}

bool TestFrame::AllUntouched() const {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == kUntouched; });
}

}  // namespace koexp_standin::testing
