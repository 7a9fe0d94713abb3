// Keeping the stamp corners.
#include "stamp_corners.h"

#include <cstring>

#include "abi/koexp_records.h"

namespace koexp_standin {

void KeepStampCorners(const FramePair& frame) {
  const FrameImage& in = frame.input;
  const FrameImage& out = frame.output;
  if (in.width < kStampCornerWidth || in.height < 2 * kStampCornerHeight) return;
  const int32_t bytesPerPixel = in.format == kKoExpFormatYuy2 ? 2 : 1;
  const int32_t width = kStampCornerWidth;
  const int32_t height = kStampCornerHeight;
  const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
  for (int32_t row = 0; row < height; ++row) {
    const int32_t bottom = in.height - height + row;
    const size_t right = static_cast<size_t>(in.width - width) * bytesPerPixel;
    std::memcpy(out.data + static_cast<ptrdiff_t>(out.stride) * row,
                in.data + static_cast<ptrdiff_t>(in.stride) * row, rowBytes);
    std::memcpy(out.data + static_cast<ptrdiff_t>(out.stride) * bottom + right,
                in.data + static_cast<ptrdiff_t>(in.stride) * bottom + right, rowBytes);
  }
}

}  // namespace koexp_standin
