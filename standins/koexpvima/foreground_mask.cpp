// Finding the foreground: skin-tone cells, cleaned up into one region, feathered.
#include "foreground_mask.h"

#include <algorithm>
#include <cmath>

namespace koexp_standin {
namespace {

// The skin-tone range of the contract, in BT.601 chroma: U (Cb) 77-127, V (Cr) 133-173.
constexpr uint32_t kMinU = 77, kMaxU = 127, kMinV = 133, kMaxV = 173;
// A region smaller than this share of the picture (1 / 100) is taken for noise.
constexpr int32_t kMinRegionShare = 100;
// Two passes of a 3-cell box: the edge ramps over two cells on each side.
constexpr int32_t kFeatherPasses = 2;
// How far from the region's cells an opacity can be above 0: the feather, and the
// interpolation towards the next cell's centre.
constexpr int32_t kFeatherReach = kFeatherPasses + 1;

int32_t CellSide(int32_t height) {
  const auto half = static_cast<int32_t>(std::lround(static_cast<double>(height) / 180.0));
  return std::max(2, 2 * half);
}

}  // namespace

void ForegroundMask::Find(const PlanarPicture& picture) {
  const int32_t width = picture.y.Width();
  const int32_t height = picture.y.Height();
  cell_ = CellSide(height);
  grid_.Reset((width + cell_ - 1) / cell_, (height + cell_ - 1) / cell_);
  luma_.Resize(width, height);
  chroma_.Resize(picture.u.Width(), picture.u.Height());
  MarkSkinCells(picture);
  grid_.Close();
  grid_.Open();
  const int32_t cells = grid_.Width() * grid_.Height();
  grid_.KeepLargestRegion(std::max(1, cells / kMinRegionShare));
  grid_.FillHoles();
  FindBounds();

  // The edge is feathered inwards: the region less its outer ring of cells, as 0 / 255,
  // blurred. The opacity is 255 from the fourth cell inside the region's edge, about a
  // third on its outer ring and a tenth on the first cell outside it, so that little of
  // the background just outside the person is kept.
  grid_.Erode();
  feathered_.Resize(grid_.Width(), grid_.Height());
  for (int32_t y = 0; y < grid_.Height(); ++y) {
    uint8_t* row = feathered_.Row(y);
    for (int32_t x = 0; x < grid_.Width(); ++x) row[x] = grid_.At(x, y) != 0 ? 255 : 0;
  }
  blur_.Run(feathered_.View(), feathered_.View(), 1, 1, kFeatherPasses);
  Spread(luma_, 1, 1);
  Spread(chroma_, 2, picture.chromaRows);
}

void ForegroundMask::MarkSkinCells(const PlanarPicture& picture) {
  const size_t cells = static_cast<size_t>(grid_.Width()) * static_cast<size_t>(grid_.Height());
  sumU_.assign(cells, 0);
  sumV_.assign(cells, 0);
  count_.assign(cells, 0);
  // A chroma sample at (x, y) covers luma pixels from (2x, y * chromaRows).
  for (int32_t y = 0; y < picture.u.Height(); ++y) {
    const size_t rowCells =
        static_cast<size_t>(y * picture.chromaRows / cell_) * static_cast<size_t>(grid_.Width());
    const uint8_t* u = picture.u.Row(y);
    const uint8_t* v = picture.v.Row(y);
    for (int32_t x = 0; x < picture.u.Width(); ++x) {
      const size_t at = rowCells + static_cast<size_t>(2 * x / cell_);
      sumU_[at] += u[x];
      sumV_[at] += v[x];
      ++count_[at];
    }
  }
  for (int32_t y = 0; y < grid_.Height(); ++y) {
    for (int32_t x = 0; x < grid_.Width(); ++x) {
      const size_t at =
          static_cast<size_t>(y) * static_cast<size_t>(grid_.Width()) + static_cast<size_t>(x);
      const uint32_t n = count_[at];
      const bool skin = n > 0 && sumU_[at] >= kMinU * n && sumU_[at] <= kMaxU * n &&
                        sumV_[at] >= kMinV * n && sumV_[at] <= kMaxV * n;
      grid_.Set(x, y, skin);
    }
  }
}

void ForegroundMask::FindBounds() {
  int32_t left = grid_.Width(), top = grid_.Height(), right = 0, bottom = 0;
  for (int32_t y = 0; y < grid_.Height(); ++y) {
    for (int32_t x = 0; x < grid_.Width(); ++x) {
      if (grid_.At(x, y) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (right <= left) {
    bounds_ = {};
    return;
  }
  const int32_t reach = kFeatherReach * cell_;
  bounds_ = {std::max(left * cell_ - reach, 0), std::max(top * cell_ - reach, 0),
             std::min(right * cell_ + reach, luma_.Width()),
             std::min(bottom * cell_ + reach, luma_.Height())};
}

void ForegroundMask::Spread(Plane& plane, int32_t stepX, int32_t stepY) {
  if (Empty()) {
    for (int32_t y = 0; y < plane.Height(); ++y) {
      std::fill(plane.Row(y), plane.Row(y) + plane.Width(), uint8_t{0});
    }
    return;
  }
  const int32_t lastX = grid_.Width() - 1;
  const int32_t lastY = grid_.Height() - 1;
  // A sample's centre in cells, less a half, in 1/256: the cell to its left (above) and
  // the weight of the next one.
  const auto position = [this](int32_t index, int32_t step) {
    return ((2 * index + 1) * step * 256) / (2 * cell_) - 128;
  };
  columnCell_.resize(static_cast<size_t>(plane.Width()));
  columnWeight_.resize(static_cast<size_t>(plane.Width()));
  for (int32_t x = 0; x < plane.Width(); ++x) {
    const int32_t p = std::max(position(x, stepX), 0);
    columnCell_[static_cast<size_t>(x)] = std::min(p >> 8, lastX);
    columnWeight_[static_cast<size_t>(x)] = (p >> 8) >= lastX ? 0 : p & 255;
  }
  rowMix_.resize(static_cast<size_t>(grid_.Width()));
  for (int32_t y = 0; y < plane.Height(); ++y) {
    const int32_t p = std::max(position(y, stepY), 0);
    const int32_t cellY = std::min(p >> 8, lastY);
    const int32_t wy = cellY >= lastY ? 0 : p & 255;
    const uint8_t* above = feathered_.Row(cellY);
    const uint8_t* below = feathered_.Row(std::min(cellY + 1, lastY));
    // Down first, once per cell of the row; then across for each sample.
    for (int32_t x = 0; x <= lastX; ++x) {
      rowMix_[static_cast<size_t>(x)] = above[x] * (256 - wy) + below[x] * wy;
    }
    const int32_t* mix = rowMix_.data();
    uint8_t* out = plane.Row(y);
    for (int32_t x = 0; x < plane.Width(); ++x) {
      const int32_t cx = columnCell_[static_cast<size_t>(x)];
      const int32_t wx = columnWeight_[static_cast<size_t>(x)];
      const int32_t nx = std::min(cx + 1, lastX);
      out[x] = static_cast<uint8_t>((mix[cx] * (256 - wx) + mix[nx] * wx + 32768) >> 16);
    }
  }
}

}  // namespace koexp_standin
