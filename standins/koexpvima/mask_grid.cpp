// Clean-up steps on the coarse grid.
#include "mask_grid.h"

#include <algorithm>

namespace koexp_standin {

// Cleans a grid of 0 and 1 cells by neighbourhood passes and by searches for connected regions.
// Reset comes first, since it sizes the buffers that the other steps index. Close and Open are two
// Spread passes in opposite orders, while KeepLargestRegion and FillHoles clear the shared labels
// and then let Flood mark what is connected.
void MaskGrid::Reset(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
  cells_.assign(cells, 0);
  spare_.resize(cells);
  labels_.resize(cells);
  queue_.resize(cells);
}

void MaskGrid::Spread(bool dilate) {
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      uint8_t result = cells_[Index(x, y)];
      for (int32_t dy = -1; dy <= 1; ++dy) {
        const int32_t ny = std::clamp(y + dy, 0, height_ - 1);
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const uint8_t cell = cells_[Index(std::clamp(x + dx, 0, width_ - 1), ny)];
          result = dilate ? std::max(result, cell) : std::min(result, cell);
        }
      }
      // Results go to the spare buffer so that later cells still read their neighbours' old
      // values; the swap then publishes the whole pass.
      spare_[Index(x, y)] = result;
    }
  }
  cells_.swap(spare_);
}

void MaskGrid::Close() {
  Spread(true);
  Spread(false);
}

void MaskGrid::Open() {
  Spread(false);
  Spread(true);
}

// A breadth-first search. Cells are labelled as they are queued, so none enters twice and a queue
// of one entry per cell is enough. The start must hold `value` and be unlabelled, and `label` must
// not be 0, which means unvisited.
int32_t MaskGrid::Flood(size_t start, uint8_t value, int32_t label) {
  size_t head = 0;
  size_t tail = 0;
  labels_[start] = label;
  queue_[tail++] = static_cast<int32_t>(start);
  while (head < tail) {
    const auto at = static_cast<size_t>(queue_[head++]);
    const auto x = static_cast<int32_t>(at % static_cast<size_t>(width_));
    const auto y = static_cast<int32_t>(at / static_cast<size_t>(width_));
    const int32_t neighbours[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& n : neighbours) {
      if (n[0] < 0 || n[0] >= width_ || n[1] < 0 || n[1] >= height_) continue;
      const size_t next = Index(n[0], n[1]);
      if (cells_[next] != value || labels_[next] != 0) continue;
      labels_[next] = label;
      queue_[tail++] = static_cast<int32_t>(next);
    }
  }
  return static_cast<int32_t>(tail);
}

int32_t MaskGrid::KeepLargestRegion(int32_t minCells) {
  std::fill(labels_.begin(), labels_.end(), 0);
  int32_t label = 0;
  int32_t best = 0;
  int32_t bestSize = 0;
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i] == 0 || labels_[i] != 0) continue;
    const int32_t size = Flood(i, 1, ++label);
    // On a tie the region met first in row order stays.
    if (size > bestSize) {
      best = label;
      bestSize = size;
    }
  }
  if (bestSize < minCells) best = 0;
  for (size_t i = 0; i < cells_.size(); ++i) {
    // Out cells carry label 0, so without the test of best a grid with no accepted region would
    // turn them all in.
    cells_[i] = best != 0 && labels_[i] == best ? 1 : 0;
  }
  return best != 0 ? bestSize : 0;
}

void MaskGrid::FillHoles() {
  std::fill(labels_.begin(), labels_.end(), 0);
  for (int32_t y = 0; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      const bool edge = x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
      const size_t i = Index(x, y);
      // One label serves every flood, as only being reached from the edge matters. In a 5 x 5 grid
      // with a ring of 8 in cells around the centre, the 16 edge cells are labelled, the centre is
      // not, and the loop below fills it.
      if (edge && cells_[i] == 0 && labels_[i] == 0) Flood(i, 0, 1);
    }
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i] == 0 && labels_[i] == 0) cells_[i] = 1;
  }
}

}  // namespace koexp_standin
