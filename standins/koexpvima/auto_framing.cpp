// Choosing the framing window and zooming into it.
#include "auto_framing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace koexp_standin {
namespace {

// Picks a crop around the foreground and enlarges it to the full picture in place. FramingWindow
// works out the crop in luma pixels or declines; Apply takes such a window, converts it to chroma
// samples and resamples the three planes one after another. The scratch plane and the column
// tables are members reused by each Zoom call, so one AutoFraming object must not run two calls at
// once.
constexpr int32_t kPersonFraming = 1;
constexpr int32_t kFixedFraming = 2;
constexpr double kMaxZoom = 4.0;

// (centre - size / 2) moved so that [start, start + size) lies in [0, limit).
double Place(double centre, double size, double limit) {
  // `size` must not exceed `limit`, or the clamp's bounds would cross; FramingWindow's share of at
  // most 1 ensures it.
  return std::clamp(centre - size / 2, 0.0, limit - size);
}

}  // namespace

std::optional<Window> FramingWindow(const FramingSettings& settings, const PixelBox& foreground,
                                    int32_t width, int32_t height) {
  if (!settings.enable || foreground.Empty()) return std::nullopt;
  double scale = 1.0;
  if (settings.type == kPersonFraming) {
    // Written as a negation so that NaN is refused along with zero and negative scales.
    if (!(settings.scale > 0)) return std::nullopt;
    scale = settings.scale;
  } else if (settings.type != kFixedFraming) {
    return std::nullopt;
  }
  const double w = width;
  const double h = height;
  const double boxWidth = foreground.right - foreground.left;
  const double boxHeight = foreground.bottom - foreground.top;
  // The smallest window of the picture's proportions holding the box, as a share of it.
  const double share = std::max(boxWidth / w, boxHeight / h) / scale;
  // In a 1280x720 picture a box of 320x360 has shares 0.25 and 0.5, so scale 1 gives a 640x360
  // window. Scale 2 gives 0.25, the smallest share allowed.
  const double clamped = std::clamp(share, 1.0 / kMaxZoom, 1.0);
  if (clamped >= 1.0) return std::nullopt;
  Window window;
  window.width = w * clamped;
  window.height = h * clamped;
  window.left = Place((foreground.left + foreground.right) / 2.0, window.width, w);
  window.top = Place((foreground.top + foreground.bottom) / 2.0, window.height, h);
  return window;
}

void AutoFraming::Apply(PlanarPicture& picture, const Window& window) {
  Zoom(picture.y, window);
  const double rows = picture.chromaRows;
  // Chroma has half the luma columns; `chromaRows` is the number of luma rows per chroma row.
  const Window chroma{window.left / 2, window.top / rows, window.width / 2, window.height / rows};
  Zoom(picture.u, chroma);
  Zoom(picture.v, chroma);
}

void AutoFraming::Zoom(Plane& plane, const Window& window) {
  const int32_t width = plane.Width();
  const int32_t height = plane.Height();
  const double stepX = window.width / width;
  const double stepY = window.height / height;
  // An output sample's centre maps into the window; bilinear between input centres.
  const auto source = [](double start, double step, int32_t index, int32_t size, int32_t& first,
                         int32_t& weight) {
    // For 8 columns and a window from 2 of width 4, column 0 maps to 2 + 0.25 - 0.5 = 1.75. In
    // 1/256 units that is 448: column 1, with weight 192 for column 2.
    const double at = std::clamp(start + (index + 0.5) * step - 0.5, 0.0, size - 1.0);
    const auto fixed = static_cast<int32_t>(std::lround(at * 256));
    first = std::min(fixed >> 8, size - 1);
    // The last sample has no neighbour to mix with.
    weight = first >= size - 1 ? 0 : fixed & 255;
  };
  // The horizontal positions are the same for every row, so they are worked out once.
  columns_.resize(static_cast<size_t>(width));
  weights_.resize(static_cast<size_t>(width));
  for (int32_t x = 0; x < width; ++x) {
    source(window.left, stepX, x, width, columns_[static_cast<size_t>(x)],
           weights_[static_cast<size_t>(x)]);
  }
  // Output goes to a separate plane because later rows still read input rows that writing in place
  // would have overwritten.
  zoomed_.Resize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    int32_t row = 0;
    int32_t wy = 0;
    source(window.top, stepY, y, height, row, wy);
    const uint8_t* above = plane.Row(row);
    const uint8_t* below = plane.Row(std::min(row + 1, height - 1));
    uint8_t* out = zoomed_.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      const int32_t c = columns_[static_cast<size_t>(x)];
      const int32_t wx = weights_[static_cast<size_t>(x)];
      const int32_t n = std::min(c + 1, width - 1);
      const int32_t top = above[c] * (256 - wx) + above[n] * wx;
      const int32_t bottom = below[c] * (256 - wx) + below[n] * wx;
      // The weights of each direction sum to 256, so the total is scaled by 65536; adding 32768
      // rounds to nearest, and the sum fits int32_t.
      out[x] = static_cast<uint8_t>((top * (256 - wy) + bottom * wy + 32768) >> 16);
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(plane.Row(y), zoomed_.Row(y), static_cast<size_t>(width));
  }
}

}  // namespace koexp_standin
