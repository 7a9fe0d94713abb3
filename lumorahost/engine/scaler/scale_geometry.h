// The 16.16 fixed-point geometry that every scaler path shares: the written extent, the
// steps, and the clamped source coordinates.
#pragma once

#include <algorithm>
#include <cstdint>

namespace scaler {

// The written part of a destination dimension: rounded down to a multiple of 8.
inline int32_t WrittenExtent(int32_t size) { return size & ~7; }

// (source * 65536) / destination + 1. With both at most 65535, source * 65536 fits in 32
// bits, and so does coordinate * step for every coordinate below destination:
// (d - 1) * (s * 65536 / d + 1) < s * 65536 + d <= 2^32 - 65536 + 65535.
inline uint32_t FixedPointStep(int32_t sourceSize, int32_t destinationSize) {
  return static_cast<uint32_t>(sourceSize) * 65536u / static_cast<uint32_t>(destinationSize) + 1u;
}

// The source pixel of a destination coordinate, clamped to the last one (large upscales
// overshoot it).
inline uint32_t SourceCoordinate(int32_t coordinate, uint32_t step, int32_t sourceSize) {
  const uint32_t scaled = (static_cast<uint32_t>(coordinate) * step) >> 16;
  return std::min(scaled, static_cast<uint32_t>(sourceSize - 1));
}

// The source chroma row of a (clamped) source luma row: an odd height has height / 2 chroma
// rows, so the last luma row has none of its own.
inline uint32_t SourceChromaRow(uint32_t sourceRow, int32_t sourceHeight) {
  return std::min(sourceRow / 2, static_cast<uint32_t>(sourceHeight / 2 - 1));
}

// The byte offset of the U,V pair that holds a (clamped) source column. On an odd width the
// last column's pair would run one byte past the row: it takes the last whole pair.
inline uint32_t SourcePairOffset(uint32_t sourceColumn, int32_t sourceWidth) {
  return std::min(sourceColumn & ~1u, static_cast<uint32_t>(sourceWidth - 2) & ~1u);
}

}  // namespace scaler
