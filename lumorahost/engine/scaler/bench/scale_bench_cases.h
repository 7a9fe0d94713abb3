// What both scaler benchmarks measure: the transform's sizes, their frames, and the memory
// lower bound that every figure is set beside.
#pragma once

#include <emmintrin.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace scaler_bench {

struct Sizes {
  int32_t sourceWidth;
  int32_t sourceHeight;
  int32_t destinationWidth;
  int32_t destinationHeight;

  size_t SourceBytes() const {
    return static_cast<size_t>(sourceWidth) * static_cast<size_t>(sourceHeight) * 3 / 2;
  }
  size_t DestinationBytes() const {
    return static_cast<size_t>(destinationWidth) * static_cast<size_t>(destinationHeight) * 3 / 2;
  }
  std::string Name() const {
    return std::to_string(sourceWidth) + "x" + std::to_string(sourceHeight) + "_to_" +
           std::to_string(destinationWidth) + "x" + std::to_string(destinationHeight);
  }
};

inline constexpr Sizes kSizes[] = {
    {1920, 1080, 1280, 720},
    {1280, 720, 1920, 1080},
    {1600, 1200, 800, 600},
};

struct Buffers {
  std::vector<uint8_t> source;
  std::vector<uint8_t> destination;
};

inline Buffers MakeBuffers(const Sizes& s) {
  std::mt19937 random(1);
  Buffers buffers{std::vector<uint8_t>(s.SourceBytes()),
                  std::vector<uint8_t>(s.DestinationBytes())};
  for (uint8_t& b : buffers.source) b = static_cast<uint8_t>(random());
  return buffers;
}

// The traffic no scaler can avoid: the whole source read once and the whole destination
// written once (a copy of the common part, then a read-only sum of the rest of the source
// or a fill of the rest of the destination). The sum is written out in 16-byte loads into
// four running sums held in registers, so that every compiler makes the same loop of it
// (MinGW's g++ at -O2 leaves a plain loop of words scalar, where clang vectorises it, and
// keeps an array of sums in memory). Returns the sum, which the caller must keep from
// being optimised away.
inline uint64_t LowerBoundTraffic(const Sizes& s, const uint8_t* source, uint8_t* destination) {
  const size_t sourceBytes = s.SourceBytes();
  const size_t destinationBytes = s.DestinationBytes();
  const size_t common = std::min(sourceBytes, destinationBytes);
  std::memcpy(destination, source, common);
  const auto load = [source](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at));
  };
  __m128i sum0 = _mm_setzero_si128();
  __m128i sum1 = _mm_setzero_si128();
  __m128i sum2 = _mm_setzero_si128();
  __m128i sum3 = _mm_setzero_si128();
  size_t i = common;
  for (; i + 64 <= sourceBytes; i += 64) {
    sum0 = _mm_add_epi64(sum0, load(i));
    sum1 = _mm_add_epi64(sum1, load(i + 16));
    sum2 = _mm_add_epi64(sum2, load(i + 32));
    sum3 = _mm_add_epi64(sum3, load(i + 48));
  }
  const __m128i total = _mm_add_epi64(_mm_add_epi64(sum0, sum1), _mm_add_epi64(sum2, sum3));
  uint64_t halves[2];
  std::memcpy(halves, &total, sizeof halves);
  uint64_t sum = halves[0] + halves[1];
  for (; i < sourceBytes; ++i) sum += source[i];
  if (destinationBytes > common) std::memset(destination + common, 0x55, destinationBytes - common);
  return sum;
}

}  // namespace scaler_bench
