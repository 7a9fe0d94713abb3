// A frame's picture taken apart into three planes (Y, and U and V at the chroma's
// resolution), so that every effect works on plain planes whatever the frame's format;
// and put back into a frame.
#pragma once

#include "image_record.h"
#include "plane.h"

namespace koexp_standin {

struct PlanarPicture {
  Plane y;
  Plane u;
  Plane v;
  // Chroma samples cover 2 x chromaRows luma pixels: 2 x 2 for NV12, 2 x 1 for YUY2.
  int32_t chromaRows = 2;
};

// The picture of `image` (NV12 or YUY2) into `picture`, whose planes take its size.
void Unpack(const FrameImage& image, PlanarPicture& picture);
// `picture` into exactly the picture of `image`, of the same size: never a row's padding.
void Pack(const PlanarPicture& picture, const FrameImage& image);
// The picture of `input` into that of `output` as it is (both of the same format and
// size; they may be the same memory).
void CopyPicture(const FrameImage& input, const FrameImage& output);

}  // namespace koexp_standin
