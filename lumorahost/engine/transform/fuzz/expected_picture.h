// For the transform's fuzz target: the picture that a processed answer must hold when the
// SDK is the fake one (which writes the complement of the picture it is given), made
// without the transform: rows packed and unpacked here, scaled by the literal scaler and
// completed by a per-pixel form of the remainder fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine::fuzzing {

struct Request {
  int32_t width;
  int32_t height;
  int32_t stride;
  bool nv12;  // NV12 through the resizing transform, else the 2-byte format as it is
  const uint8_t* input;
  size_t bytes;  // of input, and of the result buffer
};

// The rows and the bytes of each row that make up the picture (NV12: both planes), and the
// distance between rows: NV12's stride; the 2-byte format is packed, whatever its stride.
size_t PictureRows(const Request& request);
size_t PictureRowBytes(const Request& request);
size_t PictureRowPitch(const Request& request);

// The result buffer as a processed answer must leave it, picture bytes only (the others are
// the input's), or nothing when the geometry has no picture that every step writes whole:
// sizes that are not positive and even (the 2-byte format: any positive height), NV12 rows
// longer than the stride, a packed picture longer than the frame, or a scaled frame whose own size
// or processing size is below 8 x 8 or above 65535 x 65535.
std::optional<std::vector<uint8_t>> ExpectedProcessedPicture(const Request& request);

}  // namespace engine::fuzzing
