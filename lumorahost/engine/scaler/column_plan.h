// What a destination row needs to know about its columns for one (source width, destination
// width): the source byte of every written luma column and chroma pair, and how the row
// kernels can move them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace scaler {

// How the written bytes of one plane's row are gathered from a source row.
enum class RowMethod {
  kHalving,    // source byte (luma) or pair (chroma) 2i for destination i
  kShuffle16,  // each 16-byte block from one 16-byte source load
  kShuffle32,  // each 16-byte block from one 32-byte source load
  kGather,     // byte by byte (luma) or pair by pair (chroma) through the offset table
};

using ShuffleMask = std::array<uint8_t, 16>;

// A row cut into blocks of 16 destination bytes, block j at 16 * j, except the last,
// which ends at the written width (it may overlap the one before). Block j takes 16 or 32
// source bytes from bases[j] and shuffles them with lowMasks[j] (bytes 0..15; 0x80 where a
// byte comes from the upper 16) and, for 32-byte loads, highMasks[j] (bytes 16..31).
//
// Simple ratios repeat: when period is not 0, each of the first periodicBlocks blocks (a
// multiple of period, before the last block) has the masks of block j % period and the
// base bases[j % period] + (j / period) * periodBytes, so a kernel can keep the masks in
// registers.
struct ShuffleBlocks {
  static constexpr uint32_t kMaxPeriod = 4;

  std::vector<uint32_t> bases;
  std::vector<ShuffleMask> lowMasks;
  std::vector<ShuffleMask> highMasks;
  uint32_t lastOffset = 0;
  uint32_t period = 0;
  uint32_t periodBytes = 0;
  uint32_t periodicBlocks = 0;
};

// One plane's written part of a row: writtenBytes bytes (destinationWidth & ~7, at least 8).
// offsets: luma, the source column of each destination byte; chroma, the source byte offset
// of each destination U,V pair (writtenBytes / 2 of them).
struct PlaneColumns {
  RowMethod method = RowMethod::kGather;
  uint32_t writtenBytes = 0;
  std::vector<uint16_t> offsets;
  ShuffleBlocks blocks;  // for kShuffle16 and kShuffle32
};

struct ColumnPlan {
  PlaneColumns luma;
  PlaneColumns chroma;
};

// Reserves every table of `plan` for the widest destination row (kMaxScaledDimension), so
// that ColumnPlanBuilder can build any plan into it without allocating.
void ReserveColumnPlan(ColumnPlan& plan);

// Builds plans into reserved storage, with working rows of its own reserved for the widest
// destination row: building allocates nothing.
class ColumnPlanBuilder {
 public:
  ColumnPlanBuilder();

  // The plan for a pair of widths that ScalerWritesFrame accepts, written over whatever
  // `plan` held. Allocates only when `plan` was not reserved (ReserveColumnPlan).
  void Build(int32_t sourceWidth, int32_t destinationWidth, ColumnPlan& plan);

 private:
  // The source byte of each destination byte of the row being planned, per plane.
  std::vector<uint32_t> lumaBytes_;
  std::vector<uint32_t> chromaBytes_;
};

}  // namespace scaler
