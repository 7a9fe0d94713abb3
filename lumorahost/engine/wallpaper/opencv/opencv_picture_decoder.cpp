// The picture reader of builds with OpenCV: a colour read, then BGR to BGRA in place.
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/wallpaper/wallpaper_reader.h"

namespace wallpaper {

std::optional<BgraImage> ReadWallpaperImage(const char* path) {
  cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
  if (image.empty() ||
      !FitsImageRecord(static_cast<uint64_t>(image.cols), static_cast<uint64_t>(image.rows))) {
    return std::nullopt;
  }
  cv::cvtColor(image, image, cv::COLOR_BGR2BGRA);

  BgraImage result;
  result.width = image.cols;
  result.height = image.rows;
  const size_t rowBytes = static_cast<size_t>(image.cols) * 4;
  result.pixels.resize(rowBytes * static_cast<size_t>(image.rows));
  for (int row = 0; row < image.rows; ++row) {
    std::memcpy(result.pixels.data() + rowBytes * static_cast<size_t>(row), image.ptr(row),
                rowBytes);
  }
  return result;
}

}  // namespace wallpaper
