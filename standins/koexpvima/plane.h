// 8-bit sample planes: a view of rows in someone's memory, and a plane that owns its rows
// and keeps its memory when it is resized to the same size or smaller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace koexp_standin {

struct ConstPlaneView {
  const uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;

  const uint8_t* Row(int32_t y) const { return data + stride * y; }
};

struct PlaneView {
  uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;

  uint8_t* Row(int32_t y) const { return data + stride * y; }
  operator ConstPlaneView() const { return {data, width, height, stride}; }
};

class Plane {
 public:
  // Gives the plane width x height samples; the memory only grows.
  void Resize(int32_t width, int32_t height) {
    width_ = width;
    height_ = height;
    samples_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint8_t* Row(int32_t y) { return samples_.data() + static_cast<ptrdiff_t>(width_) * y; }
  const uint8_t* Row(int32_t y) const {
    return samples_.data() + static_cast<ptrdiff_t>(width_) * y;
  }
  PlaneView View() { return {samples_.data(), width_, height_, width_}; }
  ConstPlaneView View() const { return {samples_.data(), width_, height_, width_}; }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> samples_;
};

}  // namespace koexp_standin
