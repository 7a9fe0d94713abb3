// PNG files of test frames through OpenCV.
#include "picture_file.h"

#include <algorithm>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "scene_frames.h"

namespace koexp_standin::testing {
namespace {

uint8_t Channel(double value) { return static_cast<uint8_t>(std::clamp(value + 0.5, 0.0, 255.0)); }

// `frame`'s picture into the columns of `picture` from `left` on.
void Draw(const TestFrame& frame, cv::Mat& picture, int32_t left) {
  for (int32_t y = 0; y < frame.record.height; ++y) {
    // left counts pixels and each takes three bytes, hence 3 * left.
    auto* row = picture.ptr<uint8_t>(y) + 3 * left;
    for (int32_t x = 0; x < frame.record.width; ++x) {
      const Yuv c = PixelAt(frame, x, y);
      const double l = 1.164 * (c.y - 16);
      // Blue goes first because OpenCV's imwrite expects BGR order.
      row[3 * x] = Channel(l + 2.018 * (c.u - 128));
      row[3 * x + 1] = Channel(l - 0.391 * (c.u - 128) - 0.813 * (c.v - 128));
      row[3 * x + 2] = Channel(l + 1.596 * (c.v - 128));
    }
  }
}

}  // namespace

bool SavePictures(const TestFrame& before, const TestFrame& after, const std::string& name) {
  const std::filesystem::path folder = KOEXP_PICTURE_DIR;
  // With an error code, a folder that cannot be made gives false instead of an exception; one that
  // already exists is no error.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  cv::Mat picture(before.record.height, before.record.width + after.record.width, CV_8UC3);
  Draw(before, picture, 0);
  Draw(after, picture, before.record.width);
  return cv::imwrite((folder / (name + ".png")).string(), picture);
}

}  // namespace koexp_standin::testing
