#include "engine/scaler/column_plan.h"

#include <algorithm>
#include <cstddef>

#include "engine/scaler/nv12_scaler.h"
#include "engine/scaler/scale_geometry.h"

namespace scaler {
namespace {

constexpr uint8_t kZeroByte = 0x80;  // a pshufb index that writes 0

// The number of leading blocks, a multiple of period and before the last block, that
// repeat the first period blocks' masks with bases moved on by periodBytes each period.
uint32_t PeriodicBlocks(const ShuffleBlocks& blocks, uint32_t period) {
  const auto last = static_cast<uint32_t>(blocks.bases.size() - 1);
  if (last < period) return 0;
  const uint32_t periodBytes = blocks.bases[period] - blocks.bases[0];
  uint32_t block = period;
  for (; block < last; ++block) {
    const uint32_t earlier = block - period;
    const bool repeats =
        blocks.bases[block] == blocks.bases[earlier] + periodBytes &&
        blocks.lowMasks[block] == blocks.lowMasks[earlier] &&
        (blocks.highMasks.empty() || blocks.highMasks[block] == blocks.highMasks[earlier]);
    if (!repeats) break;
  }
  return block / period * period;
}

// Keeps the period that covers the most blocks (the shortest of equals), if it covers at
// least two periods.
void FindPeriod(ShuffleBlocks& blocks) {
  for (uint32_t period = 1; period <= ShuffleBlocks::kMaxPeriod; ++period) {
    const uint32_t covered = PeriodicBlocks(blocks, period);
    if (covered >= 2 * period && covered > blocks.periodicBlocks) {
      blocks.period = period;
      blocks.periodBytes = blocks.bases[period] - blocks.bases[0];
      blocks.periodicBlocks = covered;
    }
  }
}

// The widest written row, and its number of 16-byte blocks.
constexpr auto kMaxWrittenBytes = static_cast<size_t>(kMaxScaledDimension & ~7);
constexpr size_t kMaxBlocks = (kMaxWrittenBytes + 15) / 16;

void ClearBlocks(ShuffleBlocks& blocks) {
  blocks.bases.clear();
  blocks.lowMasks.clear();
  blocks.highMasks.clear();
  blocks.lastOffset = 0;
  blocks.period = 0;
  blocks.periodBytes = 0;
  blocks.periodicBlocks = 0;
}

// Cuts a row whose destination byte i comes from source byte sourceBytes[i] into 16-byte
// blocks loading loadBytes source bytes each, or leaves `blocks` empty and says false when
// some block's bytes do not fit in one load that stays inside the source row (rowBytes
// long).
bool CutIntoBlocks(const std::vector<uint32_t>& sourceBytes, uint32_t rowBytes, uint32_t loadBytes,
                   ShuffleBlocks& blocks) {
  ClearBlocks(blocks);
  const auto written = static_cast<uint32_t>(sourceBytes.size());
  if (written < 16 || rowBytes < loadBytes) return false;
  const uint32_t count = (written + 15) / 16;
  blocks.lastOffset = written - 16;
  for (uint32_t block = 0; block < count; ++block) {
    const uint32_t start = std::min(block * 16, blocks.lastOffset);
    const auto first = sourceBytes.begin() + start;
    const auto [lowest, highest] = std::minmax_element(first, first + 16);
    if (*highest - *lowest >= loadBytes) {
      ClearBlocks(blocks);
      return false;
    }
    // Near the end of the row the load moves back so that it ends with the row.
    const uint32_t base = std::min(*lowest, rowBytes - loadBytes);
    ShuffleMask low{};
    ShuffleMask high{};
    for (uint32_t i = 0; i < 16; ++i) {
      const uint32_t offset = sourceBytes[start + i] - base;
      low[i] = offset < 16 ? static_cast<uint8_t>(offset) : kZeroByte;
      high[i] = offset >= 16 ? static_cast<uint8_t>(offset - 16) : kZeroByte;
    }
    blocks.bases.push_back(base);
    blocks.lowMasks.push_back(low);
    if (loadBytes > 16) blocks.highMasks.push_back(high);
  }
  FindPeriod(blocks);
  return true;
}

// halving: destination byte (luma) or pair (chroma) i takes source byte or pair 2i, so
// whole 32-byte loads of the first 2 * written source bytes can be packed. Every field of
// the plane is written: the plane may hold an earlier plan.
void ChooseMethod(const std::vector<uint32_t>& sourceBytes, uint32_t rowBytes, bool halving,
                  PlaneColumns& plane) {
  plane.writtenBytes = static_cast<uint32_t>(sourceBytes.size());
  if (halving && 2 * sourceBytes.size() <= rowBytes) {
    ClearBlocks(plane.blocks);
    plane.method = RowMethod::kHalving;
  } else if (CutIntoBlocks(sourceBytes, rowBytes, 16, plane.blocks)) {
    plane.method = RowMethod::kShuffle16;
  } else if (CutIntoBlocks(sourceBytes, rowBytes, 32, plane.blocks)) {
    plane.method = RowMethod::kShuffle32;
  } else {
    plane.method = RowMethod::kGather;
  }
}

void ReservePlane(PlaneColumns& plane, size_t offsets) {
  plane.offsets.reserve(offsets);
  plane.blocks.bases.reserve(kMaxBlocks);
  plane.blocks.lowMasks.reserve(kMaxBlocks);
  plane.blocks.highMasks.reserve(kMaxBlocks);
}

}  // namespace

void ReserveColumnPlan(ColumnPlan& plan) {
  ReservePlane(plan.luma, kMaxWrittenBytes);
  ReservePlane(plan.chroma, kMaxWrittenBytes / 2);
}

ColumnPlanBuilder::ColumnPlanBuilder() {
  lumaBytes_.reserve(kMaxWrittenBytes);
  chromaBytes_.reserve(kMaxWrittenBytes);
}

void ColumnPlanBuilder::Build(int32_t sourceWidth, int32_t destinationWidth, ColumnPlan& plan) {
  const auto written = static_cast<size_t>(WrittenExtent(destinationWidth));
  const uint32_t step = FixedPointStep(sourceWidth, destinationWidth);

  lumaBytes_.resize(written);
  chromaBytes_.resize(written);
  plan.luma.offsets.resize(written);
  plan.chroma.offsets.resize(written / 2);
  bool lumaHalves = true;
  bool chromaHalves = true;
  for (size_t x = 0; x < written; ++x) {
    const uint32_t column = SourceCoordinate(static_cast<int32_t>(x), step, sourceWidth);
    lumaBytes_[x] = column;
    plan.luma.offsets[x] = static_cast<uint16_t>(column);
    lumaHalves = lumaHalves && column == 2 * x;
    if (x % 2 == 0) {
      const uint32_t pair = SourcePairOffset(column, sourceWidth);
      chromaBytes_[x] = pair;
      chromaBytes_[x + 1] = pair + 1;
      plan.chroma.offsets[x / 2] = static_cast<uint16_t>(pair);
      chromaHalves = chromaHalves && pair == 2 * x;
    }
  }
  const auto rowBytes = static_cast<uint32_t>(sourceWidth);
  ChooseMethod(lumaBytes_, rowBytes, lumaHalves, plan.luma);
  ChooseMethod(chromaBytes_, rowBytes, chromaHalves, plan.chroma);
}

}  // namespace scaler
