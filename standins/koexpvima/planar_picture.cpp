// Taking NV12 and YUY2 pictures apart into planes and putting them back.
#include "planar_picture.h"

#include <cstddef>
#include <cstring>

namespace koexp_standin {
namespace {

// Converts between a frame's interleaved rows and separate Y, U and V planes. Unpack sizes the
// planes and records how many luma rows share a chroma row; Pack goes by the target's format and
// size alone, so the picture must already have matching planes. CopyPicture moves the rows without
// any planes. A format other than NV12 is handled as YUY2 throughout.
uint8_t* Row(const FrameImage& image, int32_t row) {
  return image.data + static_cast<ptrdiff_t>(image.stride) * row;
}

bool Nv12(const FrameImage& image) { return image.format == kKoExpFormatNv12; }

}  // namespace

void Unpack(const FrameImage& image, PlanarPicture& picture) {
  const int32_t width = image.width;
  const int32_t chromaWidth = width / 2;
  picture.chromaRows = Nv12(image) ? 2 : 1;
  // A 640 x 480 frame gets chroma planes of 320 x 240 for NV12 and 320 x 480 for YUY2.
  const int32_t chromaHeight = image.height / picture.chromaRows;
  picture.y.Resize(width, image.height);
  picture.u.Resize(chromaWidth, chromaHeight);
  picture.v.Resize(chromaWidth, chromaHeight);
  if (Nv12(image)) {
    for (int32_t y = 0; y < image.height; ++y) {
      // Copied row by row because the planes have no padding, while the frame's stride may exceed
      // its width.
      std::memcpy(picture.y.Row(y), Row(image, y), static_cast<size_t>(width));
    }
    // The chroma plane follows the luma rows: U,V pairs, width bytes a row.
    for (int32_t y = 0; y < chromaHeight; ++y) {
      const uint8_t* in = Row(image, image.height + y);
      uint8_t* u = picture.u.Row(y);
      uint8_t* v = picture.v.Row(y);
      for (int32_t x = 0; x < chromaWidth; ++x) {
        u[x] = in[2 * x];
        v[x] = in[2 * x + 1];
      }
    }
    return;
  }
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* in = Row(image, y);
    uint8_t* luma = picture.y.Row(y);
    uint8_t* u = picture.u.Row(y);
    uint8_t* v = picture.v.Row(y);
    for (int32_t x = 0; x < chromaWidth; ++x) {
      // Four bytes hold two pixels as Y, U, Y, V: x = 3 reads bytes 12 to 15 and fills luma 6 and
      // 7 and chroma 3. The loop counts pairs, so the width has to be even.
      luma[2 * x] = in[4 * x];
      u[x] = in[4 * x + 1];
      luma[2 * x + 1] = in[4 * x + 2];
      v[x] = in[4 * x + 3];
    }
  }
}

void Pack(const PlanarPicture& picture, const FrameImage& image) {
  const int32_t chromaWidth = image.width / 2;
  if (Nv12(image)) {
    for (int32_t y = 0; y < image.height; ++y) {
      std::memcpy(Row(image, y), picture.y.Row(y), static_cast<size_t>(image.width));
    }
    for (int32_t y = 0; y < image.height / 2; ++y) {
      uint8_t* out = Row(image, image.height + y);
      const uint8_t* u = picture.u.Row(y);
      const uint8_t* v = picture.v.Row(y);
      for (int32_t x = 0; x < chromaWidth; ++x) {
        out[2 * x] = u[x];
        out[2 * x + 1] = v[x];
      }
    }
    return;
  }
  for (int32_t y = 0; y < image.height; ++y) {
    uint8_t* out = Row(image, y);
    const uint8_t* luma = picture.y.Row(y);
    const uint8_t* u = picture.u.Row(y);
    const uint8_t* v = picture.v.Row(y);
    for (int32_t x = 0; x < chromaWidth; ++x) {
      out[4 * x] = luma[2 * x];
      out[4 * x + 1] = u[x];
      out[4 * x + 2] = luma[2 * x + 1];
      out[4 * x + 3] = v[x];
    }
  }
}

void CopyPicture(const FrameImage& input, const FrameImage& output) {
  const bool nv12 = Nv12(input);
  // With NV12, 480 luma rows are followed by 240 chroma rows, 720 in all.
  const int32_t rows = nv12 ? input.height + input.height / 2 : input.height;
  const auto rowBytes = static_cast<size_t>(nv12 ? input.width : input.width * 2);
  for (int32_t y = 0; y < rows; ++y) std::memmove(Row(output, y), Row(input, y), rowBytes);
}

}  // namespace koexp_standin
