// AVX2 rows (native builds): two 16-byte blocks per 256-bit pshufb, whose two lanes load
// from their own source bases, and 32-byte halving packs. The last block or two fall back
// to the same 128-bit steps as the SSSE3 rows, in VEX encoding.
#include <immintrin.h>

#include "engine/scaler/row_kernels.h"

namespace scaler {
namespace {

// Lets one function use AVX2 while the rest of the file keeps the build's baseline. Every function
// here that calls an AVX2 intrinsic or one of these helpers carries it, so that the helpers can be
// inlined into the rows.
#define TARGET_AVX2 __attribute__((target("avx2")))

TARGET_AVX2 __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
TARGET_AVX2 void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
TARGET_AVX2 __m256i Load256(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
TARGET_AVX2 void Store256(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
// The 16 bytes at low in the lower lane, those at high in the upper one.
TARGET_AVX2 __m256i LoadLanes(const uint8_t* low, const uint8_t* high) {
  // The cast leaves the upper lane undefined, which is harmless only because the insert then
  // overwrites that whole lane.
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(low)), Load(high), 1);
}

TARGET_AVX2 __m128i ShuffleNarrow(const BlockView& blocks, uint32_t block, const uint8_t* source) {
  // A mask byte picks one of the 16 bytes at the block's base by its low four bits, or gives zero
  // if its top bit is set.
  return _mm_shuffle_epi8(Load(source + blocks.bases[block]), Load(blocks.lowMasks + block));
}

TARGET_AVX2 __m128i ShuffleWide(const BlockView& blocks, uint32_t block, const uint8_t* source) {
  const uint8_t* base = source + blocks.bases[block];
  // The OR merges the two loads only if, for each destination byte, the mask of the load that does
  // not supply it has its top bit set and so gives zero. The block reads 32 source bytes from its
  // base.
  return _mm_or_si128(_mm_shuffle_epi8(Load(base), Load(blocks.lowMasks + block)),
                      _mm_shuffle_epi8(Load(base + 16), Load(blocks.highMasks + block)));
}

// Blocks block and block + 1; their masks lie next to each other.
TARGET_AVX2 __m256i ShuffleNarrowPair(const BlockView& blocks, uint32_t block,
                                      const uint8_t* source) {
  // The 256-bit shuffle picks within each lane only, so each block's mask keeps counting from its
  // own base, however far apart the two bases are.
  const __m256i bytes = LoadLanes(source + blocks.bases[block], source + blocks.bases[block + 1]);
  return _mm256_shuffle_epi8(bytes, Load256(blocks.lowMasks + block));
}

TARGET_AVX2 __m256i ShuffleWidePair(const BlockView& blocks, uint32_t block,
                                    const uint8_t* source) {
  const uint8_t* first = source + blocks.bases[block];
  const uint8_t* second = source + blocks.bases[block + 1];
  const __m256i low =
      _mm256_shuffle_epi8(LoadLanes(first, second), Load256(blocks.lowMasks + block));
  // The high masks count from 16 bytes past each block's base, so both lanes move on by 16 from
  // their own base, not by 32 from a shared one.
  const __m256i high =
      _mm256_shuffle_epi8(LoadLanes(first + 16, second + 16), Load256(blocks.highMasks + block));
  return _mm256_or_si256(low, high);
}

// Blocks first..last through the tables, two at a time while both are regular.
TARGET_AVX2 void Shuffle16Blocks(const BlockView& blocks, uint32_t first, const uint8_t* sourceRow,
                                 uint8_t* destinationRow) {
  uint32_t block = first;
  // Stops before a pair would include the last block, which has a store offset of its own. With
  // last = 5 and first = 0 the pairs are 0-1 and 2-3, block 4 goes alone below, and block 5 comes
  // after it.
  for (; block + 1 < blocks.last; block += 2) {
    Store256(destinationRow + 16 * block, ShuffleNarrowPair(blocks, block, sourceRow));
  }
  if (block < blocks.last) {
    Store(destinationRow + 16 * block, ShuffleNarrow(blocks, block, sourceRow));
  }
  // Runs even when first equals last, so a row of a single block is written by this store alone.
  // lastOffset need not be 16 * last.
  Store(destinationRow + blocks.lastOffset, ShuffleNarrow(blocks, blocks.last, sourceRow));
}

TARGET_AVX2 void Shuffle32Blocks(const BlockView& blocks, uint32_t first, const uint8_t* sourceRow,
                                 uint8_t* destinationRow) {
  uint32_t block = first;
  // Pairs as in Shuffle16Blocks, but each block also reads the 16 bytes after its first load.
  for (; block + 1 < blocks.last; block += 2) {
    Store256(destinationRow + 16 * block, ShuffleWidePair(blocks, block, sourceRow));
  }
  if (block < blocks.last) {
    Store(destinationRow + 16 * block, ShuffleWide(blocks, block, sourceRow));
  }
  Store(destinationRow + blocks.lastOffset, ShuffleWide(blocks, blocks.last, sourceRow));
}

TARGET_AVX2 void Shuffle16Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                              uint8_t* destinationRow) {
  // Used when the plan has no period. The table must hold at least one block, since BlockView
  // takes the last index as size - 1, which would wrap on an empty table.
  Shuffle16Blocks(BlockView(columns.blocks), 0, sourceRow, destinationRow);
}

TARGET_AVX2 void Shuffle32Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                              uint8_t* destinationRow) {
  Shuffle32Blocks(BlockView(columns.blocks), 0, sourceRow, destinationRow);
}

// The periodic blocks a whole number of periods and of block pairs at a time (a step),
// with the step's masks and base offsets held in registers, then the rest through the
// tables.
template <uint32_t kPeriod>
struct PeriodicStep {
  // An odd period is doubled so that a step always ends on a pair boundary: period 3 gives 6
  // blocks in 3 pairs, period 1 gives 2 blocks in 1 pair, and period 4 stays at 4 blocks in 2
  // pairs.
  static constexpr uint32_t kBlocks = kPeriod % 2 == 0 ? kPeriod : 2 * kPeriod;
  static constexpr uint32_t kPairs = kBlocks / 2;

  // Block i of a step has the masks of block i % kPeriod and this base offset.
  static uint32_t Offset(const BlockView& blocks, uint32_t i) {
    // Relative to bases[0], where the rows start their source pointer. With period 3, bases 0, 10,
    // 20 and periodBytes 32, block 4 is block 1 of the second period: 10 + 1 * 32 - 0 = 42.
    return blocks.bases[i % kPeriod] + i / kPeriod * blocks.periodBytes - blocks.bases[0];
  }
};

TARGET_AVX2 __m256i MaskPair(const ShuffleMask* masks, uint32_t first, uint32_t second) {
  // Loads the masks separately because they need not be neighbours: with period 3 the second pair
  // takes masks 2 and 0.
  return _mm256_inserti128_si256(_mm256_castsi128_si256(Load(masks + first)), Load(masks + second),
                                 1);
}

template <uint32_t kPeriod>
TARGET_AVX2 void PeriodicShuffle16Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                                      uint8_t* destinationRow) {
  using Step = PeriodicStep<kPeriod>;
  const BlockView blocks(columns.blocks);
  __m256i masks[Step::kPairs];
  uint32_t offsets[Step::kBlocks];
  for (uint32_t i = 0; i < Step::kBlocks; ++i) offsets[i] = Step::Offset(blocks, i);
  for (uint32_t pair = 0; pair < Step::kPairs; ++pair) {
    // For period 3 the mask pairs are (0, 1), (2, 0) and (1, 2), which covers two periods in block
    // order.
    masks[pair] = MaskPair(blocks.lowMasks, 2 * pair % kPeriod, (2 * pair + 1) % kPeriod);
  }
  // The source advance of a whole step: one periodBytes for an even period, two for an odd one.
  const uint32_t stepBytes = blocks.periodBytes * (Step::kBlocks / kPeriod);
  const uint8_t* source = sourceRow + blocks.bases[0];
  uint32_t block = 0;
  // Takes whole steps only. With period 3 and 9 periodic blocks, one step covers blocks 0 to 5 and
  // leaves 6 to 8 to the tables.
  for (; block + Step::kBlocks <= blocks.periodicBlocks; block += Step::kBlocks) {
    for (uint32_t pair = 0; pair < Step::kPairs; ++pair) {
      const __m256i bytes = LoadLanes(source + offsets[2 * pair], source + offsets[2 * pair + 1]);
      Store256(destinationRow + 16 * (block + 2 * pair), _mm256_shuffle_epi8(bytes, masks[pair]));
    }
    source += stepBytes;
  }
  // Goes on from block, not from periodicBlocks, so periodic blocks that did not fill a step are
  // still written. It takes sourceRow and not the advanced source, because the table's bases count
  // from the start of the row.
  Shuffle16Blocks(blocks, block, sourceRow, destinationRow);
}

template <uint32_t kPeriod>
TARGET_AVX2 void PeriodicShuffle32Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                                      uint8_t* destinationRow) {
  using Step = PeriodicStep<kPeriod>;
  const BlockView blocks(columns.blocks);
  __m256i lowMasks[Step::kPairs];
  __m256i highMasks[Step::kPairs];
  uint32_t offsets[Step::kBlocks];
  for (uint32_t i = 0; i < Step::kBlocks; ++i) offsets[i] = Step::Offset(blocks, i);
  for (uint32_t pair = 0; pair < Step::kPairs; ++pair) {
    lowMasks[pair] = MaskPair(blocks.lowMasks, 2 * pair % kPeriod, (2 * pair + 1) % kPeriod);
    // The high masks must be paired in the same order as the low ones, since both results are
    // merged lane by lane.
    highMasks[pair] = MaskPair(blocks.highMasks, 2 * pair % kPeriod, (2 * pair + 1) % kPeriod);
  }
  const uint32_t stepBytes = blocks.periodBytes * (Step::kBlocks / kPeriod);
  const uint8_t* source = sourceRow + blocks.bases[0];
  uint32_t block = 0;
  // The same whole-step rule as in PeriodicShuffle16Row; the leftover periodic blocks go to
  // Shuffle32Blocks.
  for (; block + Step::kBlocks <= blocks.periodicBlocks; block += Step::kBlocks) {
    for (uint32_t pair = 0; pair < Step::kPairs; ++pair) {
      const uint8_t* first = source + offsets[2 * pair];
      const uint8_t* second = source + offsets[2 * pair + 1];
      const __m256i low = _mm256_shuffle_epi8(LoadLanes(first, second), lowMasks[pair]);
      const __m256i high = _mm256_shuffle_epi8(LoadLanes(first + 16, second + 16), highMasks[pair]);
      Store256(destinationRow + 16 * (block + 2 * pair), _mm256_or_si256(low, high));
    }
    source += stepBytes;
  }
  Shuffle32Blocks(blocks, block, sourceRow, destinationRow);
}

// 32 destination bytes from the 64 source bytes at source: the even bytes. The packs work
// per lane, so the 64-bit quarters come out as 0, 2, 1, 3 and are put back in order.
TARGET_AVX2 __m256i EvenBytes(const uint8_t* source) {
  // Clearing the odd bytes leaves 16-bit values of at most 255, so the saturating pack passes them
  // unchanged.
  const __m256i low = _mm256_set1_epi16(0x00ff);
  const __m256i packed = _mm256_packus_epi16(_mm256_and_si256(Load256(source), low),
                                             _mm256_and_si256(Load256(source + 32), low));
  // Read from the lowest two bits up, 0xd8 selects quarters 0, 2, 1, 3, and swapping the middle
  // two undoes the lane order.
  return _mm256_permute4x64_epi64(packed, 0xd8);
}

// 16 destination pairs from the 32 source pairs at source: the even pairs.
TARGET_AVX2 __m256i EvenPairs(const uint8_t* source) {
  // Each U,V pair is handled as one 16-bit value, so its two bytes stay together; with the upper
  // half cleared the pack cannot saturate.
  const __m256i low = _mm256_set1_epi32(0x0000ffff);
  const __m256i packed = _mm256_packus_epi32(_mm256_and_si256(Load256(source), low),
                                             _mm256_and_si256(Load256(source + 32), low));
  return _mm256_permute4x64_epi64(packed, 0xd8);
}

TARGET_AVX2 __m128i EvenBytes128(const uint8_t* source) {
  const __m128i low = _mm_set1_epi16(0x00ff);
  // A 128-bit pack has a single lane, so its result is already in order and needs no permute.
  return _mm_packus_epi16(_mm_and_si128(Load(source), low), _mm_and_si128(Load(source + 16), low));
}

TARGET_AVX2 __m128i EvenPairs128(const uint8_t* source) {
  const __m128i low = _mm_set1_epi32(0x0000ffff);
  return _mm_packus_epi32(_mm_and_si128(Load(source), low), _mm_and_si128(Load(source + 16), low));
}

// Both halving rows read 2 * writtenBytes source bytes, all inside the row.
TARGET_AVX2 void HalveLumaRowAvx2(const PlaneColumns& columns, const uint8_t* sourceRow,
                                  uint8_t* destinationRow) {
  const uint32_t written = columns.writtenBytes;
  // The closing store starts at written - 16, which would wrap below zero for a shorter row.
  if (written < 16) {
    HalveLumaRow(columns, sourceRow, destinationRow);
    return;
  }
  uint32_t x = 0;
  for (; x + 32 <= written; x += 32) Store256(destinationRow + x, EvenBytes(sourceRow + 2 * x));
  if (x < written) {
    // With 56 written bytes the loop stops at x = 32 with 24 left: this store covers 32 to 47 and
    // the next one 40 to 55. With 40 written bytes only 8 are left, and the next store covers them
    // alone, from 24 to 39.
    if (written - x > 16) Store(destinationRow + x, EvenBytes128(sourceRow + 2 * x));
    // Ends exactly at the written extent. Bytes it shares with an earlier store get the same
    // values again, as each depends only on its own position.
    Store(destinationRow + written - 16, EvenBytes128(sourceRow + 2 * (written - 16)));
  }
}

TARGET_AVX2 void HalveChromaRowAvx2(const PlaneColumns& columns, const uint8_t* sourceRow,
                                    uint8_t* destinationRow) {
  const uint32_t written = columns.writtenBytes;
  if (written < 16) {
    HalveChromaRow(columns, sourceRow, destinationRow);
    return;
  }
  uint32_t x = 0;
  for (; x + 32 <= written; x += 32) Store256(destinationRow + x, EvenPairs(sourceRow + 2 * x));
  if (x < written) {
    if (written - x > 16) Store(destinationRow + x, EvenPairs128(sourceRow + 2 * x));
    // written - 16 must be even here, or the load would start inside a pair and mix U with V.
    Store(destinationRow + written - 16, EvenPairs128(sourceRow + 2 * (written - 16)));
  }
}

// Indexed by period - 1.
constexpr RowKernel kPeriodicShuffle16[ShuffleBlocks::kMaxPeriod] = {
    &PeriodicShuffle16Row<1>, &PeriodicShuffle16Row<2>, &PeriodicShuffle16Row<3>,
    &PeriodicShuffle16Row<4>};
// Has to keep the same order of periods, because each instance reads exactly kPeriod masks and
// bases from the front of the tables.
constexpr RowKernel kPeriodicShuffle32[ShuffleBlocks::kMaxPeriod] = {
    &PeriodicShuffle32Row<1>, &PeriodicShuffle32Row<2>, &PeriodicShuffle32Row<3>,
    &PeriodicShuffle32Row<4>};

// Halving and gathering differ by plane and are passed in, while the shuffle rows serve both
// planes, since the masks alone say which bytes move. Period 0 means no repeating pattern; any
// other period must be at most kMaxPeriod to stay inside the arrays.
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

#undef TARGET_AVX2

}  // namespace

// Each plane is chosen by its own method, so the two may differ. A kernel must be run with the
// columns it was chosen for, because its period is fixed in the function itself.
RowKernels Avx2RowKernels(const ColumnPlan& plan) {
  return {Choose(plan.luma, &HalveLumaRowAvx2, &GatherLumaRow),
          Choose(plan.chroma, &HalveChromaRowAvx2, &GatherChromaRow)};
}

}  // namespace scaler
