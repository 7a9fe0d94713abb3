// The expected picture of a processed answer.
#include "engine/transform/fuzz/expected_picture.h"

#include <algorithm>
#include <cstring>

#include "engine/scaler/nv12_literal_scaler.h"
#include "engine/transform/processing_size.h"

namespace engine::fuzzing {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds the reference result buffer: the input is copied whole and only picture bytes are then
// overwritten, so padding and trailing bytes stay as they came. An unscaled picture is
// complemented row by row at its pitch. A scaled one is packed without padding, scaled down,
// completed, complemented, scaled back up, completed again and unpacked at the stride. The
// geometry checks must run first, since the later casts, products and indexes rely on them.
bool WholeScalerSize(int32_t size) { return size >= 8 && size <= 65535; }

size_t Nv12Bytes(int32_t width, int32_t height) {
  return static_cast<size_t>(width) * static_cast<size_t>(height) * 3 / 2;
}

// The scaler writes the first multiples of 8 rows and columns; the rest repeats the last
// written luma column, the last written chroma pair, then the last written row of each
// plane.
Bytes ScaledAndCompleted(const Bytes& source, int32_t sourceWidth, int32_t sourceHeight,
                         int32_t width, int32_t height) {
  Bytes frame(Nv12Bytes(width, height));
  ScaleNV12FrameLiteral(source.data(), frame.data(), sourceWidth, sourceHeight, width, height);
  const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
  // With a width of 682, columns is 680, so luma columns 680 and 681 repeat 679. Both sizes must
  // be at least 8, or rows - 1 and columns - 1 would wrap around to huge values.
  const size_t columns = w / 8 * 8, rows = h / 8 * 8;
  Bytes completed(frame.size());
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      completed[y * w + x] = frame[std::min(y, rows - 1) * w + std::min(x, columns - 1)];
    }
  }
  for (size_t y = 0; y < h / 2; ++y) {
    for (size_t x = 0; x < w; ++x) {
      // Chroma bytes alternate between two components, so the fill goes by parity: with columns at
      // 680, x = 680 reads 678 and x = 681 reads 679.
      const size_t from = x < columns ? x : columns - 2 + x % 2;
      completed[w * h + y * w + x] = frame[w * h + std::min(y, rows / 2 - 1) * w + from];
    }
  }
  return completed;
}

void Complement(Bytes& bytes) {
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(~byte);
}

}  // namespace

size_t PictureRows(const Request& r) {
  return static_cast<size_t>(r.nv12 ? r.height + r.height / 2 : r.height);
}

size_t PictureRowBytes(const Request& r) { return static_cast<size_t>(r.width) * (r.nv12 ? 1 : 2); }

size_t PictureRowPitch(const Request& r) {
  return r.nv12 ? static_cast<size_t>(r.stride) : PictureRowBytes(r);
}

std::optional<Bytes> ExpectedProcessedPicture(const Request& r) {
  if (r.width <= 0 || r.height <= 0 || r.width % 2 != 0) return std::nullopt;
  if (r.nv12 && (r.stride < r.width || r.height % 2 != 0)) return std::nullopt;
  // Both sizes are known to be positive here, so the casts to size_t keep their values.
  if (!r.nv12 && PictureRowBytes(r) * static_cast<size_t>(r.height) > r.bytes) return std::nullopt;
  const size_t stride = PictureRowPitch(r);
  const size_t rows = PictureRows(r), rowBytes = PictureRowBytes(r);
  Bytes expected(r.input, r.input + r.bytes);
  const ProcessingSize size =
      r.nv12 ? NV12ProcessingSize(r.width, r.height) : ProcessingSize{r.width, r.height, false};
  if (!size.scaled) {
    for (size_t row = 0; row < rows; ++row) {
      for (size_t x = 0; x < rowBytes; ++x) {
        expected[row * stride + x] = static_cast<uint8_t>(~r.input[row * stride + x]);
      }
    }
    return expected;
  }
  // Each size is the source of one pass and the destination of the other: 12 x 800 is processed at
  // 6 x 400 and fails on the 6.
  for (int32_t side : {r.width, r.height, size.width, size.height}) {
    if (!WholeScalerSize(side)) return std::nullopt;
  }
  Bytes packed(rows * rowBytes);
  for (size_t row = 0; row < rows; ++row) {
    std::memcpy(packed.data() + row * rowBytes, r.input + row * stride, rowBytes);
  }
  Bytes processed = ScaledAndCompleted(packed, r.width, r.height, size.width, size.height);
  Complement(processed);
  const Bytes back = ScaledAndCompleted(processed, size.width, size.height, r.width, r.height);
  for (size_t row = 0; row < rows; ++row) {
    std::memcpy(expected.data() + row * stride, back.data() + row * rowBytes, rowBytes);
  }
  return expected;
}

}  // namespace engine::fuzzing
