// The foreground of a picture, as the stand-in's README states it: the one region where
// the chroma lies in the skin-tone range, found on a coarse grid, cleaned up, and given a
// feathered edge. It answers an opacity for every luma pixel and every chroma sample
// (255: foreground, 0: background) and the region's bounding box.
#pragma once

#include <cstdint>
#include <vector>

#include "box_blur.h"
#include "mask_grid.h"
#include "planar_picture.h"
#include "plane.h"

namespace koexp_standin {

// A box of luma pixels, right and bottom excluded.
struct PixelBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

class ForegroundMask {
 public:
  void Find(const PlanarPicture& picture);

  // No foreground in the picture: every opacity is 0.
  bool Empty() const { return bounds_.Empty(); }
  // A box of luma pixels outside which every opacity is 0: the region's cells and the
  // reach of their feathered edge.
  const PixelBox& Bounds() const { return bounds_; }
  const Plane& Luma() const { return luma_; }
  const Plane& Chroma() const { return chroma_; }

 private:
  void MarkSkinCells(const PlanarPicture& picture);
  void FindBounds();
  // The feathered grid spread over `plane`, whose samples each cover stepX x stepY luma
  // pixels, by bilinear interpolation between cell centres.
  void Spread(Plane& plane, int32_t stepX, int32_t stepY);

  int32_t cell_ = 2;  // luma pixels on a cell's side, even
  MaskGrid grid_;
  std::vector<uint32_t> sumU_, sumV_, count_;
  Plane feathered_;
  BoxBlur blur_;
  std::vector<int32_t> columnCell_;
  std::vector<int32_t> columnWeight_;
  std::vector<int32_t> rowMix_;  // a row of cells interpolated down, in 1/256
  PixelBox bounds_;
  Plane luma_;
  Plane chroma_;
};

}  // namespace koexp_standin
