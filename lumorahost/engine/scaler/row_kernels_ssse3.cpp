// SSSE3 rows: pshufb moves 16 destination bytes from one or two 16-byte source loads, and
// halving rows pack every other byte or pair. Only these functions use SSSE3; the caller
// checks the processor has it.
#include <immintrin.h>

#include "engine/scaler/row_kernels.h"

namespace scaler {
namespace {

// Limits SSSE3 code to the functions that carry it, so the rest of the file can run on a processor
// without it.
#define TARGET_SSSE3 __attribute__((target("ssse3")))

TARGET_SSSE3 __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
TARGET_SSSE3 void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

TARGET_SSSE3 __m128i ShuffleNarrow(const BlockView& blocks, uint32_t block, const uint8_t* source) {
  // Mask bytes count from the block's own base, and one with its top bit set gives zero.
  return _mm_shuffle_epi8(Load(source + blocks.bases[block]), Load(blocks.lowMasks + block));
}

TARGET_SSSE3 __m128i ShuffleWide(const BlockView& blocks, uint32_t block, const uint8_t* source) {
  const uint8_t* base = source + blocks.bases[block];
  // The two masks must complement each other: wherever one picks a byte, the other gives zero, so
  // the OR keeps the picked byte.
  return _mm_or_si128(_mm_shuffle_epi8(Load(base), Load(blocks.lowMasks + block)),
                      _mm_shuffle_epi8(Load(base + 16), Load(blocks.highMasks + block)));
}

// Blocks first..last through the tables.
TARGET_SSSE3 void Shuffle16Blocks(const BlockView& blocks, uint32_t first, const uint8_t* sourceRow,
                                  uint8_t* destinationRow) {
  // The last block is left out because it is stored at lastOffset, which need not be 16 * last.
  for (uint32_t block = first; block < blocks.last; ++block) {
    Store(destinationRow + 16 * block, ShuffleNarrow(blocks, block, sourceRow));
  }
  // Also the only store when first equals last, as in a row of one block.
  Store(destinationRow + blocks.lastOffset, ShuffleNarrow(blocks, blocks.last, sourceRow));
}

TARGET_SSSE3 void Shuffle32Blocks(const BlockView& blocks, uint32_t first, const uint8_t* sourceRow,
                                  uint8_t* destinationRow) {
  for (uint32_t block = first; block < blocks.last; ++block) {
    Store(destinationRow + 16 * block, ShuffleWide(blocks, block, sourceRow));
  }
  Store(destinationRow + blocks.lastOffset, ShuffleWide(blocks, blocks.last, sourceRow));
}

TARGET_SSSE3 void Shuffle16Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                               uint8_t* destinationRow) {
  // The plain table walk, for plans without a period; the table must not be empty, as last is its
  // size minus 1.
  Shuffle16Blocks(BlockView(columns.blocks), 0, sourceRow, destinationRow);
}

TARGET_SSSE3 void Shuffle32Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                               uint8_t* destinationRow) {
  Shuffle32Blocks(BlockView(columns.blocks), 0, sourceRow, destinationRow);
}

// The periodic blocks with the period's masks and base offsets held in registers, then the
// rest through the tables.
template <uint32_t kPeriod>
TARGET_SSSE3 void PeriodicShuffle16Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                                       uint8_t* destinationRow) {
  const BlockView blocks(columns.blocks);
  __m128i masks[kPeriod];
  uint32_t offsets[kPeriod];
  for (uint32_t i = 0; i < kPeriod; ++i) {
    masks[i] = Load(blocks.lowMasks + i);
    // Kept relative to bases[0] because source starts there and then moves on by periodBytes, so
    // the same offsets fit each repetition.
    offsets[i] = blocks.bases[i] - blocks.bases[0];
  }
  const uint8_t* source = sourceRow + blocks.bases[0];
  uint8_t* destination = destinationRow;
  // Advances by whole periods, so periodicBlocks has to be a multiple of kPeriod for the table
  // walk below to take over exactly where this loop stops.
  for (uint32_t block = 0; block < blocks.periodicBlocks; block += kPeriod) {
    for (uint32_t i = 0; i < kPeriod; ++i) {
      Store(destination + 16 * i, _mm_shuffle_epi8(Load(source + offsets[i]), masks[i]));
    }
    source += blocks.periodBytes;
    destination += 16 * kPeriod;
  }
  // The table's bases count from the start of the row, so this call takes the original row
  // pointers and not the advanced ones.
  Shuffle16Blocks(blocks, blocks.periodicBlocks, sourceRow, destinationRow);
}

template <uint32_t kPeriod>
TARGET_SSSE3 void PeriodicShuffle32Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                                       uint8_t* destinationRow) {
  const BlockView blocks(columns.blocks);
  __m128i lowMasks[kPeriod];
  __m128i highMasks[kPeriod];
  uint32_t offsets[kPeriod];
  for (uint32_t i = 0; i < kPeriod; ++i) {
    lowMasks[i] = Load(blocks.lowMasks + i);
    highMasks[i] = Load(blocks.highMasks + i);
    offsets[i] = blocks.bases[i] - blocks.bases[0];
  }
  const uint8_t* source = sourceRow + blocks.bases[0];
  uint8_t* destination = destinationRow;
  for (uint32_t block = 0; block < blocks.periodicBlocks; block += kPeriod) {
    for (uint32_t i = 0; i < kPeriod; ++i) {
      const uint8_t* base = source + offsets[i];
      // Each block reads 32 bytes from its base and merges the two shuffles as ShuffleWide does,
      // but with masks that were loaded before the loop.
      Store(destination + 16 * i, _mm_or_si128(_mm_shuffle_epi8(Load(base), lowMasks[i]),
                                               _mm_shuffle_epi8(Load(base + 16), highMasks[i])));
    }
    source += blocks.periodBytes;
    destination += 16 * kPeriod;
  }
  Shuffle32Blocks(blocks, blocks.periodicBlocks, sourceRow, destinationRow);
}

// 16 destination bytes from the 32 source bytes at source: the even bytes.
TARGET_SSSE3 __m128i EvenBytes(const uint8_t* source) {
  // With the odd bytes cleared, each 16-bit value is at most 255 and the saturating pack leaves it
  // as it is.
  const __m128i low = _mm_set1_epi16(0x00ff);
  return _mm_packus_epi16(_mm_and_si128(Load(source), low), _mm_and_si128(Load(source + 16), low));
}

// 8 destination pairs from the 16 source pairs at source: the even pairs.
TARGET_SSSE3 __m128i EvenPairs(const uint8_t* source) {
  // Gathers pairs 0, 2, 4 and 6 of a load in its low 8 bytes; the -1 entries give zeros. The
  // 32-bit unsigned pack that would do this directly only comes with SSE4.1.
  const __m128i even = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  // Joins the two low halves and drops the zeroed upper ones.
  return _mm_unpacklo_epi64(_mm_shuffle_epi8(Load(source), even),
                            _mm_shuffle_epi8(Load(source + 16), even));
}

// Both halving rows read 2 * writtenBytes source bytes, all inside the row.
TARGET_SSSE3 void HalveLumaRowSsse3(const PlaneColumns& columns, const uint8_t* sourceRow,
                                    uint8_t* destinationRow) {
  const uint32_t written = columns.writtenBytes;
  // Below 16 bytes the closing store would start before the row, so the portable row does the
  // work.
  if (written < 16) {
    HalveLumaRow(columns, sourceRow, destinationRow);
    return;
  }
  // The strict comparison leaves the final bytes to the closing store even when they fill a block.
  // With 32 written bytes the loop stores only 0 to 15; with 40 it stores 0 to 31.
  for (uint32_t x = 0; x + 16 < written; x += 16) {
    Store(destinationRow + x, EvenBytes(sourceRow + 2 * x));
  }
  // Ends exactly at the written extent. With 40 written bytes it covers 24 to 39, writing 24 to 31
  // a second time with the same values.
  Store(destinationRow + written - 16, EvenBytes(sourceRow + 2 * (written - 16)));
}

TARGET_SSSE3 void HalveChromaRowSsse3(const PlaneColumns& columns, const uint8_t* sourceRow,
                                      uint8_t* destinationRow) {
  const uint32_t written = columns.writtenBytes;
  if (written < 16) {
    HalveChromaRow(columns, sourceRow, destinationRow);
    return;
  }
  for (uint32_t x = 0; x + 16 < written; x += 16) {
    Store(destinationRow + x, EvenPairs(sourceRow + 2 * x));
  }
  // The source offset must be a multiple of 4 for the load to start on an even pair; a written
  // size that is a multiple of 8 ensures that.
  Store(destinationRow + written - 16, EvenPairs(sourceRow + 2 * (written - 16)));
}

#undef TARGET_SSSE3

// Indexed by period - 1.
constexpr RowKernel kPeriodicShuffle16[ShuffleBlocks::kMaxPeriod] = {
    &PeriodicShuffle16Row<1>, &PeriodicShuffle16Row<2>, &PeriodicShuffle16Row<3>,
    &PeriodicShuffle16Row<4>};
// Must list the periods in the same rising order, as Choose looks up both arrays with period - 1.
constexpr RowKernel kPeriodicShuffle32[ShuffleBlocks::kMaxPeriod] = {
    &PeriodicShuffle32Row<1>, &PeriodicShuffle32Row<2>, &PeriodicShuffle32Row<3>,
    &PeriodicShuffle32Row<4>};

// Decides once per plane, so the rows themselves never test the method. Period 0 selects the plain
// table walk, and a period above kMaxPeriod would index past the arrays.
RowKernel Choose(const PlaneColumns& columns, RowKernel halving, RowKernel gather) {
  const uint32_t period = columns.blocks.period;
  switch (columns.method) {
    case RowMethod::kHalving:
      return halving;
    case RowMethod::kShuffle16:
      return period == 0 ? &Shuffle16Row : kPeriodicShuffle16[period - 1];
    case RowMethod::kShuffle32:
      return period == 0 ? &Shuffle32Row : kPeriodicShuffle32[period - 1];
    case RowMethod::kGather:
      break;
  }
  return gather;
}

}  // namespace

// The planes may get different kinds of row. Each kernel belongs to the columns it was chosen
// from, since its period is built into it.
RowKernels Ssse3RowKernels(const ColumnPlan& plan) {
  return {Choose(plan.luma, &HalveLumaRowSsse3, &GatherLumaRow),
          Choose(plan.chroma, &HalveChromaRowSsse3, &GatherChromaRow)};
}

}  // namespace scaler
