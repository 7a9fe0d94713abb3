// A coarse grid of cells that are in (1) or out (0), and the clean-up steps that turn the
// cells of a colour test into one smooth region: closing, opening, keeping the largest
// region and filling its holes. Its working memory is kept from one use to the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace koexp_standin {

class MaskGrid {
 public:
  // width x height cells, all out.
  void Reset(int32_t width, int32_t height);
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint8_t At(int32_t x, int32_t y) const { return cells_[Index(x, y)]; }
  void Set(int32_t x, int32_t y, bool in) { cells_[Index(x, y)] = in ? 1 : 0; }

  // Each cell becomes the smallest of its 3 x 3 neighbourhood: the region loses its
  // outer ring of cells.
  void Erode() { Spread(false); }
  // A 3 x 3 dilation then erosion: closes gaps of one cell. Beyond the grid's edge the
  // edge cells continue, so a region that touches the edge stays there.
  void Close();
  // A 3 x 3 erosion then dilation: removes specks and threads of one or two cells.
  void Open();
  // Keeps the largest 4-connected region when it has at least `minCells` cells, else
  // clears the grid; answers the cells kept.
  int32_t KeepLargestRegion(int32_t minCells);
  // Cells out that no path of out cells links to the grid's edge become in.
  void FillHoles();

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
  }
  // Each cell becomes the largest (dilate) or smallest (erode) of its 3 x 3 neighbourhood.
  void Spread(bool dilate);
  // Marks with `label` every cell of value `value` 4-connected to `start` and not yet
  // labelled; answers how many.
  int32_t Flood(size_t start, uint8_t value, int32_t label);

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> cells_;
  std::vector<uint8_t> spare_;
  std::vector<int32_t> labels_;
  std::vector<int32_t> queue_;
};

}  // namespace koexp_standin
