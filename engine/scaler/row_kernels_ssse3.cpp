// SSSE3 rows: pshufb moves 16 destination bytes from one or two 16-byte source loads, and
// halving rows pack every other byte or pair. Only these functions use SSSE3; the caller
// checks the processor has it.
#include <immintrin.h>

#include "row_kernels.h"

namespace scaler {
namespace {

// Ssse3RowKernels picks one row function per plane from the plan's method, and that function then
// moves a row in 16-byte stores. The shuffle rows follow offsets and masks prepared in the plan,
// while the halving rows compute their offsets from writtenBytes alone. Each vector row finishes
// with a store placed to end the row, which may overlap the one before it instead of running past
// the end. The macro enables SSSE3 function by function, so the rest of the program can be built
// for a lesser processor.
#define TARGET_SSSE3 __attribute__((target("ssse3")))

TARGET_SSSE3 __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
TARGET_SSSE3 void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

TARGET_SSSE3 __m128i ShuffleNarrow(const ShuffleBlocks& blocks, uint32_t block,
                                   const uint8_t* source) {
  return _mm_shuffle_epi8(Load(source + blocks.bases[block]), Load(&blocks.lowMasks[block]));
}

// Covers 32 source bytes from the base. Where one mask picks a byte, the other must have its top
// bit set, since pshufb then writes zero and the OR keeps the picked byte: for base + 20 the high
// mask holds 4.
TARGET_SSSE3 __m128i ShuffleWide(const ShuffleBlocks& blocks, uint32_t block,
                                 const uint8_t* source) {
  const uint8_t* base = source + blocks.bases[block];
  return _mm_or_si128(_mm_shuffle_epi8(Load(base), Load(&blocks.lowMasks[block])),
                      _mm_shuffle_epi8(Load(base + 16), Load(&blocks.highMasks[block])));
}

TARGET_SSSE3 void Shuffle16Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                               uint8_t* destinationRow) {
  const ShuffleBlocks& blocks = columns.blocks;
  // The plan must hold at least one block, as the last one is stored apart from the loop.
  const auto last = static_cast<uint32_t>(blocks.bases.size() - 1);
  for (uint32_t block = 0; block < last; ++block) {
    Store(destinationRow + 16 * block, ShuffleNarrow(blocks, block, sourceRow));
  }
  // With three blocks and lastOffset 24, stores start at 0, 16 and 24; bytes 24 to 31 are written
  // twice, so both blocks must agree on them.
  Store(destinationRow + blocks.lastOffset, ShuffleNarrow(blocks, last, sourceRow));
}

TARGET_SSSE3 void Shuffle32Row(const PlaneColumns& columns, const uint8_t* sourceRow,
                               uint8_t* destinationRow) {
  const ShuffleBlocks& blocks = columns.blocks;
  const auto last = static_cast<uint32_t>(blocks.bases.size() - 1);
  for (uint32_t block = 0; block < last; ++block) {
    Store(destinationRow + 16 * block, ShuffleWide(blocks, block, sourceRow));
  }
  Store(destinationRow + blocks.lastOffset, ShuffleWide(blocks, last, sourceRow));
}

// 16 destination bytes from the 32 source bytes at source: the even bytes.
TARGET_SSSE3 __m128i EvenBytes(const uint8_t* source) {
  // Clearing the odd bytes keeps each 16-bit lane within 0 to 255, so the saturating pack passes
  // it unchanged.
  const __m128i low = _mm_set1_epi16(0x00ff);
  return _mm_packus_epi16(_mm_and_si128(Load(source), low), _mm_and_si128(Load(source + 16), low));
}

// 8 destination pairs from the 16 source pairs at source: the even pairs.
TARGET_SSSE3 __m128i EvenPairs(const uint8_t* source) {
  // An index of -1 gives zero; the upper halves are dropped by the unpack anyway.
  const __m128i even = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
  return _mm_unpacklo_epi64(_mm_shuffle_epi8(Load(source), even),
                            _mm_shuffle_epi8(Load(source + 16), even));
}

// Both halving rows read 2 * writtenBytes source bytes, all inside the row.
TARGET_SSSE3 void HalveLumaRowSsse3(const PlaneColumns& columns, const uint8_t* sourceRow,
                                    uint8_t* destinationRow) {
  const uint32_t written = columns.writtenBytes;
  // Below 16 bytes a full store would not fit and written - 16 would wrap around.
  if (written < 16) {
    HalveLumaRow(columns, sourceRow, destinationRow);
    return;
  }
  // The strict comparison leaves the final 16 bytes to the store below: for 40 bytes the loop
  // writes at 0 and 16, and the tail at 24 from source byte 48.
  for (uint32_t x = 0; x + 16 < written; x += 16) {
    Store(destinationRow + x, EvenBytes(sourceRow + 2 * x));
  }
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
  // An even writtenBytes keeps this tail on a pair boundary: for 18 bytes it writes at 2 from
  // source byte 4.
  Store(destinationRow + written - 16, EvenPairs(sourceRow + 2 * (written - 16)));
}

// The shuffle rows serve luma and chroma alike because their masks already say which bytes move;
// just halving and gathering differ by plane.
RowKernel Choose(const PlaneColumns& columns, RowKernel halving, RowKernel gather) {
  switch (columns.method) {
    case RowMethod::kHalving:
      return halving;
    case RowMethod::kShuffle16:
      return &Shuffle16Row;
    case RowMethod::kShuffle32:
      return &Shuffle32Row;
    case RowMethod::kGather:
      break;
  }
  return gather;
}

#undef TARGET_SSSE3

}  // namespace

RowKernels Ssse3RowKernels(const ColumnPlan& plan) {
  return {Choose(plan.luma, &HalveLumaRowSsse3, &GatherLumaRow),
          Choose(plan.chroma, &HalveChromaRowSsse3, &GatherChromaRow)};
}

}  // namespace scaler
