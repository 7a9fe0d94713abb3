// Checks of image records: the layout every image needs, and the pair of frames that
// ProcessingFrame takes.
#pragma once

#include <cstdint>
#include <optional>

#include "abi/koexp_records.h"

namespace koexp_standin {

// Images larger than this on either side are refused.
inline constexpr int32_t kMaxImageSide = 8192;

// Flags and reserved bytes 0, data set, width and height 1 to kMaxImageSide, and rows of
// at least width * bytesPerPixel bytes.
bool HasSoundLayout(const KoExpVimaImage& image, int32_t bytesPerPixel);

struct FrameImage {
  uint8_t* data = nullptr;
  int32_t format = 0;  // kKoExpFormatNv12 or kKoExpFormatYuy2
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

struct FramePair {
  FrameImage input;
  FrameImage output;
};

// Both frames NV12 (even width and height, stride >= width) or both YUY2 (even width,
// stride >= width * 2), of the same size; their strides may differ.
std::optional<FramePair> ReadFramePair(const KoExpVimaImage& input, const KoExpVimaImage& output);

}  // namespace koexp_standin
