// Stamps and the judgement of answers.
#include "frame_stamp.h"

#include <cstring>
#include <vector>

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

// The digits of a sequence number, most significant first, each 1 to 255.
struct Digits {
  uint8_t values[3];
};

Digits SequenceDigits(uint32_t sequence) {
  return {{static_cast<uint8_t>(sequence / (255 * 255) + 1),
           static_cast<uint8_t>(sequence / 255 % 255 + 1),
           static_cast<uint8_t>(sequence % 255 + 1)}};
}

// One edge: `bytes` bytes at `column` of rows [firstRow, endRow) of a plane starting at
// `origin`, holding the last digit (left edges) or the middle one (right edges); rows
// [readFirst, readEnd) are read back.
struct Edge {
  uint64_t origin;
  uint64_t pitch;
  uint64_t column;
  uint32_t bytes;
  uint32_t firstRow, endRow, readFirst, readEnd;
  bool left;
};

std::vector<Edge> Edges(const Geometry& g) {
  const uint32_t step = LumaStep(g);
  const uint64_t pitch = RowPitch(g);
  const uint32_t bytes = kStampEdge * step;
  const uint64_t right = uint64_t{g.width - kStampEdge} * step;
  const uint32_t below = kStampBlock;             // the left edge starts below its corner
  const uint32_t above = g.height - kStampBlock;  // the right edge ends above its corner
  std::vector<Edge> edges = {
      {0, pitch, 0, bytes, below, g.height, below + kEdgeMargin, g.height, true},
      {0, pitch, right, bytes, 0, above, 0, above - kEdgeMargin, false}};
  if (g.format != 2) {
    const uint64_t chroma = uint64_t{g.height} * g.stride;
    const uint32_t rows = g.height / 2;
    edges.push_back({chroma, pitch, 0, kStampEdge, 0, rows, 0, rows, true});
    edges.push_back({chroma, pitch, g.width - kStampEdge, kStampEdge, 0, rows, 0, rows, false});
  }
  return edges;
}

uint8_t EdgeDigit(const Edge& edge, const Stamp& stamp) {
  const Digits digits = SequenceDigits(stamp.sequence);
  return edge.left ? digits.values[2] : digits.values[1];
}

// Whether `first` lies before `second` in the sequence numbers counted from `from`.
bool Before(uint32_t first, uint32_t second, uint32_t from) {
  constexpr uint32_t kCount = kLargestSequence + 1;
  const auto offset = [from](uint32_t sequence) { return (sequence + kCount - from) % kCount; };
  return offset(first) < offset(second);
}

}  // namespace

uint64_t FrameBytes(const Geometry& geometry) {
  if (geometry.format == 2) return uint64_t{geometry.width} * geometry.height * 2;
  return uint64_t{geometry.height} * geometry.stride * 3 / 2;
}

bool CanStamp(const Geometry& geometry) {
  return geometry.width >= (kStampBlocks + 1) * kStampBlock && geometry.height >= 2 * kStampBlock &&
         (geometry.format == 2 || geometry.stride >= geometry.width);
}

void WriteStamp(uint8_t* frame, const Geometry& geometry, const Stamp& stamp) {
  const Digits digits = SequenceDigits(stamp.sequence);
  const uint8_t values[kStampBlocks] = {stamp.geometry, digits.values[0], digits.values[1],
                                        digits.values[2]};
  for (bool bottomRight : {false, true}) {
    for (uint32_t block = 0; block < kStampBlocks; ++block) {
      FillBlock(frame, geometry, BlockOrigin(geometry, block, bottomRight), values[block]);
    }
  }
  for (const Edge& edge : Edges(geometry)) {
    for (uint32_t row = edge.firstRow; row < edge.endRow; ++row) {
      std::memset(frame + edge.origin + row * edge.pitch + edge.column, EdgeDigit(edge, stamp),
                  edge.bytes);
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

bool EdgesHold(const uint8_t* frame, const Geometry& geometry, const Stamp& stamp) {
  for (const Edge& edge : Edges(geometry)) {
    const uint8_t digit = EdgeDigit(edge, stamp);
    for (uint32_t row = edge.readFirst; row < edge.readEnd; ++row) {
      const uint8_t* middle = frame + edge.origin + row * edge.pitch + edge.column + edge.bytes / 2;
      if (middle[0] != digit || middle[1] != digit) return false;
    }
  }
  return true;
}

Verdict Judge(const uint8_t* answer, const uint8_t* sent, const Geometry& geometry,
              const Stamp& request, uint32_t firstSequence) {
  if (std::memcmp(answer, sent, FrameBytes(geometry)) == 0) {
    return {AnswerKind::OwnInput, request};
  }
  const std::optional<Stamp> top = ReadStamp(answer, geometry, false);
  const std::optional<Stamp> bottom = ReadStamp(answer, geometry, true);
  if (!top || !bottom || !(*top == *bottom) || !EdgesHold(answer, geometry, *top)) {
    return {AnswerKind::Torn, {}};
  }
  if (top->geometry != request.geometry ||
      !Before(top->sequence, request.sequence, firstSequence)) {
    return {AnswerKind::Foreign, *top};
  }
  return {AnswerKind::Processed, *top};
}

Verdict JudgeUnstamped(const uint8_t* answer, const uint8_t* sent, const Geometry& geometry,
                       const Stamp& request) {
  const uint64_t bytes = FrameBytes(geometry);
  if (std::memcmp(answer, sent, bytes) == 0) return {AnswerKind::OwnInput, request};
  uint32_t hash = 2166136261u;
  for (uint64_t i = 0; i < bytes; ++i) hash = (hash ^ answer[i]) * 16777619u;
  return {AnswerKind::Processed, Stamp{0, hash}};
}

}  // namespace dmft_sim
