// Scaling and converting the background image.
#include "replacement_picture.h"

#include <algorithm>
#include <cmath>

namespace koexp_standin {
namespace {

struct Rgb {
  double r, g, b;
};

// The image's colour at (x, y) in its own pixels (a pixel's centre at + 0.5), bilinear
// between pixel centres, the edge pixels continued.
Rgb Sample(const BackgroundImage& image, double x, double y) {
  const double fx = std::clamp(x - 0.5, 0.0, image.width - 1.0);
  const double fy = std::clamp(y - 0.5, 0.0, image.height - 1.0);
  const int32_t x0 = static_cast<int32_t>(fx);
  const int32_t y0 = static_cast<int32_t>(fy);
  const int32_t x1 = std::min(x0 + 1, image.width - 1);
  const int32_t y1 = std::min(y0 + 1, image.height - 1);
  const double wx = fx - x0;
  const double wy = fy - y0;
  const auto channel = [&](int32_t px, int32_t py, int c) {
    const size_t at =
        (static_cast<size_t>(py) * static_cast<size_t>(image.width) + static_cast<size_t>(px)) * 4 +
        static_cast<size_t>(c);
    return static_cast<double>(image.pixels[at]);
  };
  const auto mix = [&](int c) {  // BGRA: blue at byte 0, green 1, red 2
    const double top = channel(x0, y0, c) * (1 - wx) + channel(x1, y0, c) * wx;
    const double bottom = channel(x0, y1, c) * (1 - wx) + channel(x1, y1, c) * wx;
    return top * (1 - wy) + bottom * wy;
  };
  return {mix(2), mix(1), mix(0)};
}

uint8_t Round(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

// BT.601, limited range (Y 16-235, U and V 16-240), from full-range RGB.
uint8_t Luma(const Rgb& c) {
  return Round(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255);
}
uint8_t BlueDifference(const Rgb& c) {
  return Round(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255);
}
uint8_t RedDifference(const Rgb& c) {
  return Round(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255);
}

}  // namespace

const PlanarPicture& ReplacementPicture::For(const std::shared_ptr<const BackgroundImage>& image,
                                             const PlanarPicture& frame) {
  const bool same = image_ == image && planes_.y.Width() == frame.y.Width() &&
                    planes_.y.Height() == frame.y.Height() &&
                    planes_.chromaRows == frame.chromaRows;
  if (!same) {
    image_ = image;
    planes_.y.Resize(frame.y.Width(), frame.y.Height());
    planes_.u.Resize(frame.u.Width(), frame.u.Height());
    planes_.v.Resize(frame.v.Width(), frame.v.Height());
    planes_.chromaRows = frame.chromaRows;
    Make(*image);
  }
  return planes_;
}

void ReplacementPicture::Make(const BackgroundImage& image) {
  const double width = planes_.y.Width();
  const double height = planes_.y.Height();
  // Covering: the larger of the two scales, the image's middle on the frame's middle.
  const double scale = std::max(width / image.width, height / image.height);
  const auto imageX = [&](double x) { return (x - width / 2) / scale + image.width / 2.0; };
  const auto imageY = [&](double y) { return (y - height / 2) / scale + image.height / 2.0; };
  for (int32_t y = 0; y < planes_.y.Height(); ++y) {
    uint8_t* row = planes_.y.Row(y);
    for (int32_t x = 0; x < planes_.y.Width(); ++x) {
      row[x] = Luma(Sample(image, imageX(x + 0.5), imageY(y + 0.5)));
    }
  }
  // A chroma sample stands for 2 x chromaRows pixels: its colour is taken at their centre.
  const int32_t rows = planes_.chromaRows;
  for (int32_t y = 0; y < planes_.u.Height(); ++y) {
    uint8_t* u = planes_.u.Row(y);
    uint8_t* v = planes_.v.Row(y);
    for (int32_t x = 0; x < planes_.u.Width(); ++x) {
      const Rgb colour = Sample(image, imageX(2.0 * x + 1), imageY(rows * (y + 0.5)));
      u[x] = BlueDifference(colour);
      v[x] = RedDifference(colour);
    }
  }
}

}  // namespace koexp_standin
