// The areas a DMFT simulator stamps its frames in: the luma of a block 64 pixels wide and
// 16 rows high at the picture's top-left and at its bottom-right corner, and the edges, 16
// pixels wide down the picture's left and right sides in both planes. Every effect leaves
// them as they came in, so a processed frame still tells in every row which frame it was
// made from, and a torn answer shows two different stamps.
#pragma once

#include "image_record.h"

namespace koexp_standin {

inline constexpr int32_t kStampCornerWidth = 64;
inline constexpr int32_t kStampCornerHeight = 16;
inline constexpr int32_t kStampEdgeWidth = 16;

// Whether luma pixel (x, y) of a picture of width x height lies in a corner or an edge.
bool InStampArea(int32_t x, int32_t y, int32_t width, int32_t height);

// Copies both corners and both edges from the input to the output (for YUY2 with their
// chroma bytes, for NV12 the edges' chroma bytes too); a picture narrower than a corner
// or lower than two has none.
void KeepStampCorners(const FramePair& frame);

}  // namespace koexp_standin
