// The picture decoder of builds with OpenCV: a colour decode, then BGR to BGRA straight
// into the result's pixels.
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/wallpaper/picture_decoder.h"

namespace wallpaper {

std::optional<BgraImage> DecodePicture(const std::vector<uint8_t>& file) {
  if (file.empty()) return std::nullopt;
  // imdecode only reads the bytes it is given.
  const cv::Mat encoded(1, static_cast<int>(file.size()), CV_8UC1,
                        const_cast<uint8_t*>(file.data()));
  const cv::Mat image = cv::imdecode(encoded, cv::IMREAD_COLOR);
  if (image.empty() ||
      !FitsImageRecord(static_cast<uint64_t>(image.cols), static_cast<uint64_t>(image.rows))) {
    return std::nullopt;
  }

  BgraImage result;
  result.width = image.cols;
  result.height = image.rows;
  result.pixels.resize(static_cast<size_t>(image.cols) * 4 * static_cast<size_t>(image.rows));
  // A destination of the right size and type is written in place, not allocated anew.
  cv::Mat bgra(image.rows, image.cols, CV_8UC4, result.pixels.data());
  cv::cvtColor(image, bgra, cv::COLOR_BGR2BGRA);
  return result;
}

}  // namespace wallpaper
