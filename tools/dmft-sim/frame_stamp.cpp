// Stamps and the judgement of answers.
#include "frame_stamp.h"

#include <cstring>

namespace dmft_sim {

namespace {

// The luma bytes per pixel step across a row: 1 for NV12, 2 for YUY2 (Y0 U Y1 V).
uint32_t LumaStep(const Geometry& geometry) { return geometry.format == 2 ? 2 : 1; }

uint64_t RowPitch(const Geometry& geometry) {
  return geometry.format == 2 ? uint64_t{geometry.width} * 2 : geometry.stride;
}

// The first byte of block `block` of a corner: the top-left corner's blocks run right
// from (0, 0); the bottom-right corner's end at the picture's last column and row.
uint64_t BlockOrigin(const Geometry& geometry, uint32_t block, bool bottomRight) {
  const uint32_t x =
      bottomRight ? geometry.width - (kStampBlocks - block) * kStampBlock : block * kStampBlock;
  const uint32_t y = bottomRight ? geometry.height - kStampBlock : 0;
  return uint64_t{y} * RowPitch(geometry) + uint64_t{x} * LumaStep(geometry);
}

void FillBlock(uint8_t* frame, const Geometry& geometry, uint64_t origin, uint8_t value) {
  const uint32_t step = LumaStep(geometry);
  for (uint32_t row = 0; row < kStampBlock; ++row) {
    uint8_t* line = frame + origin + row * RowPitch(geometry);
    for (uint32_t column = 0; column < kStampBlock; ++column) line[column * step] = value;
  }
}

uint8_t BlockValue(const uint8_t* frame, const Geometry& geometry, uint64_t origin) {
  const uint32_t half = kStampBlock / 2;
  return frame[origin + half * RowPitch(geometry) + half * LumaStep(geometry)];
}

}  // namespace

uint64_t FrameBytes(const Geometry& geometry) {
  if (geometry.format == 2) return uint64_t{geometry.width} * geometry.height * 2;
  return uint64_t{geometry.height} * geometry.stride * 3 / 2;
}

bool CanStamp(const Geometry& geometry) {
  return geometry.width >= kStampBlocks * kStampBlock && geometry.height >= 2 * kStampBlock &&
         (geometry.format == 2 || geometry.stride >= geometry.width);
}

void WriteStamp(uint8_t* frame, const Geometry& geometry, const Stamp& stamp) {
  const uint32_t sequence = stamp.sequence;
  const uint8_t values[kStampBlocks] = {
      stamp.geometry, static_cast<uint8_t>(sequence / (255 * 255) + 1),
      static_cast<uint8_t>(sequence / 255 % 255 + 1), static_cast<uint8_t>(sequence % 255 + 1)};
  for (bool bottomRight : {false, true}) {
    for (uint32_t block = 0; block < kStampBlocks; ++block) {
      FillBlock(frame, geometry, BlockOrigin(geometry, block, bottomRight), values[block]);
    }
  }
}

std::optional<Stamp> ReadStamp(const uint8_t* frame, const Geometry& geometry, bool bottomRight) {
  uint8_t values[kStampBlocks];
  for (uint32_t block = 0; block < kStampBlocks; ++block) {
    values[block] = BlockValue(frame, geometry, BlockOrigin(geometry, block, bottomRight));
    if (values[block] == 0) return std::nullopt;
  }
  Stamp stamp;
  stamp.geometry = values[0];
  stamp.sequence = (uint32_t{values[1]} - 1) * 255 * 255 + (uint32_t{values[2]} - 1) * 255 +
                   (uint32_t{values[3]} - 1);
  return stamp;
}

Verdict Judge(const uint8_t* answer, const uint8_t* sent, const Geometry& geometry,
              const Stamp& request) {
  if (std::memcmp(answer, sent, FrameBytes(geometry)) == 0) {
    return {AnswerKind::OwnInput, request};
  }
  const std::optional<Stamp> top = ReadStamp(answer, geometry, false);
  const std::optional<Stamp> bottom = ReadStamp(answer, geometry, true);
  if (!top || !bottom || !(*top == *bottom)) return {AnswerKind::Torn, {}};
  if (top->geometry != request.geometry || top->sequence >= request.sequence) {
    return {AnswerKind::Foreign, *top};
  }
  return {AnswerKind::Processed, *top};
}

}  // namespace dmft_sim
