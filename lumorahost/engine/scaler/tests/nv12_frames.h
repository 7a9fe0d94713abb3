// NV12 frame sizes and contents for the scaler's tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// Luma plus chroma bytes of a frame; 0 for sizes that are not positive.
inline size_t Nv12Bytes(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return 0;
  const auto w = static_cast<size_t>(width);
  const auto h = static_cast<size_t>(height);
  return w * h + w * (h / 2);
}

// Random bytes in [low, high].
inline std::vector<uint8_t> RandomBytes(size_t count, std::mt19937& random, int low = 0,
                                        int high = 255) {
  std::uniform_int_distribution<int> byte(low, high);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(random));
  return bytes;
}
