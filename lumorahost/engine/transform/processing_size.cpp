// The processing-size rule and the geometries the SDK can be given.
#include "engine/transform/processing_size.h"

#include "engine/scaler/nv12_scaler.h"

namespace engine {

namespace {
constexpr int32_t kTallestUnscaled = 720;
int32_t Even(int32_t value) { return value & ~1; }
}  // namespace

ProcessingSize NV12ProcessingSize(int32_t width, int32_t height) {
  if (height <= kTallestUnscaled) return {width, height, false};
  const int64_t w = width;
  const int64_t h = height;
  if (w * 9 == h * 16) return {1280, 720, true};
  if (w * 3 == h * 4) return {800, 600, true};
  return {Even(width / 2), Even(height / 2), true};
}

bool ProcessableNV12(int32_t width, int32_t height, int32_t stride) {
  if (width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0 || stride < width) return false;
  const ProcessingSize size = NV12ProcessingSize(width, height);
  // Down for the SDK, and its result back up: a size the scaler leaves unwritten would hand
  // the SDK, or the camera, a picture nobody made.
  return !size.scaled || (ScalerWritesFrame(width, height, size.width, size.height) &&
                          ScalerWritesFrame(size.width, size.height, width, height));
}

bool ProcessablePacked(int32_t width, int32_t height, uint32_t frameBytes) {
  return width >= 2 && height >= 1 && width % 2 == 0 &&
         int64_t{width} * 2 * height <= int64_t{frameBytes};
}

}  // namespace engine
