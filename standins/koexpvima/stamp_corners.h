// The two corners a DMFT simulator stamps its frames in: the luma of a block 64 pixels
// wide and 16 rows high at the picture's top-left and at its bottom-right corner. Every
// effect leaves them as they came in, so a processed frame still tells which frame it was
// made from, and a torn answer shows two different stamps.
#pragma once

#include "image_record.h"

namespace koexp_standin {

inline constexpr int32_t kStampCornerWidth = 64;
inline constexpr int32_t kStampCornerHeight = 16;

// Copies both corners from the input to the output (for YUY2 with the corner's chroma
// bytes); a picture narrower than a corner or lower than two has none.
void KeepStampCorners(const FramePair& frame);

}  // namespace koexp_standin
