// Keeping the stamp corners and edges.
#include "stamp_corners.h"

#include <cstring>

#include "abi/koexp_records.h"

namespace koexp_standin {

namespace {

// Copies `bytes` bytes at byte `column` of rows [first, end) (counted in the frame's rows,
// NV12 chroma rows following the luma rows).
void CopyColumns(const FramePair& frame, int32_t first, int32_t end, size_t column, size_t bytes) {
  const FrameImage& in = frame.input;
  const FrameImage& out = frame.output;
  for (int32_t row = first; row < end; ++row) {
    std::memcpy(out.data + static_cast<ptrdiff_t>(out.stride) * row + column,
                in.data + static_cast<ptrdiff_t>(in.stride) * row + column, bytes);
  }
}

}  // namespace

bool InStampArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  return (y < kStampCornerHeight && x < kStampCornerWidth) ||
         (y >= height - kStampCornerHeight && x >= width - kStampCornerWidth) ||
         x < kStampEdgeWidth || x >= width - kStampEdgeWidth;
}

void KeepStampCorners(const FramePair& frame) {
  const FrameImage& in = frame.input;
  if (in.width < kStampCornerWidth || in.height < 2 * kStampCornerHeight) return;
  const size_t bytesPerPixel = in.format == kKoExpFormatYuy2 ? 2 : 1;
  const size_t corner = kStampCornerWidth * bytesPerPixel;
  const size_t edge = kStampEdgeWidth * bytesPerPixel;
  const size_t width = static_cast<size_t>(in.width) * bytesPerPixel;
  CopyColumns(frame, 0, kStampCornerHeight, 0, corner);
  CopyColumns(frame, in.height - kStampCornerHeight, in.height, width - corner, corner);
  // The edges, with the NV12 chroma rows (a chroma row is as many bytes as a luma row).
  const int32_t rows = in.format == kKoExpFormatYuy2 ? in.height : in.height + in.height / 2;
  CopyColumns(frame, 0, rows, 0, edge);
  CopyColumns(frame, 0, rows, width - edge, edge);
}

}  // namespace koexp_standin
