// The placeholder transformation on NV12 and YUY2 frames.
#include "placeholder_effect.h"

#include <cstddef>
#include <cstring>

namespace koexp_standin {
namespace {

// Inverts the luma in the middle of a frame and copies the other samples, row by row.
// ApplyPlaceholder chooses the routine by the input's format; both take their size from the input
// and use half-open spans to pick the pixels to invert. Each sample is read before its own
// position is written, so a frame can be processed in place.
struct Span {
  int32_t begin;
  int32_t end;
  bool Holds(int32_t value) const { return value >= begin && value < end; }
};

// The middle half of `size`.
Span Middle(int32_t size) { return {size / 4, size - size / 4}; }

uint8_t* Row(const FrameImage& image, int32_t row) {
  return image.data + static_cast<size_t>(image.stride) * static_cast<size_t>(row);
}

void Nv12(const FramePair& frame) {
  const Span columns = Middle(frame.input.width);
  const Span rows = Middle(frame.input.height);
  const auto width = static_cast<size_t>(frame.input.width);
  for (int32_t y = 0; y < frame.input.height; ++y) {
    const uint8_t* in = Row(frame.input, y);
    uint8_t* out = Row(frame.output, y);
    for (int32_t x = 0; x < frame.input.width; ++x) {
      out[x] = rows.Holds(y) && columns.Holds(x) ? static_cast<uint8_t>(255 - in[x]) : in[x];
    }
  }
  // The chroma plane follows the height luma rows; it is width bytes of U,V pairs a row.
  for (int32_t y = 0; y < frame.input.height / 2; ++y) {
    // The chroma offset is taken from each image's own height. The ranges may be the same memory,
    // which memcpy would not allow.
    std::memmove(Row(frame.output, frame.output.height + y),
                 Row(frame.input, frame.input.height + y), width);
  }
}

void Yuy2(const FramePair& frame) {
  const Span columns = Middle(frame.input.width);
  const Span rows = Middle(frame.input.height);
  for (int32_t y = 0; y < frame.input.height; ++y) {
    const uint8_t* in = Row(frame.input, y);
    uint8_t* out = Row(frame.output, y);
    for (int32_t x = 0; x < frame.input.width; ++x) {
      const uint8_t luma = in[2 * x];
      const uint8_t chroma = in[2 * x + 1];
      // Even bytes are luma and odd bytes chroma. At width 8 the inverted columns are 2 to 5,
      // bytes 4, 6, 8 and 10.
      out[2 * x] = rows.Holds(y) && columns.Holds(x) ? static_cast<uint8_t>(255 - luma) : luma;
      out[2 * x + 1] = chroma;
    }
  }
}

}  // namespace

void ApplyPlaceholder(const FramePair& frame) {
  if (frame.input.format == kKoExpFormatNv12) {
    Nv12(frame);
  } else {
    // Whatever is not NV12 is read as two bytes a pixel, so other formats have to be ruled out
    // before this call.
    Yuy2(frame);
  }
}

}  // namespace koexp_standin
