// The row kernels of each instruction-set path: they write one destination row's written
// bytes of one plane from one source row, as the plane's columns say.
#pragma once

#include <cstdint>

#include "engine/scaler/column_plan.h"

namespace scaler {

using RowKernel = void (*)(const PlaneColumns& columns, const uint8_t* sourceRow,
                           uint8_t* destinationRow);

// A row's shuffle blocks as plain pointers held in locals: the kernels' byte stores could
// otherwise alias the vectors' own pointers, which the compiler would then reload after
// every store.
struct BlockView {
  explicit BlockView(const ShuffleBlocks& blocks)
      : bases(blocks.bases.data()),
        lowMasks(blocks.lowMasks.data()),
        highMasks(blocks.highMasks.data()),
        last(static_cast<uint32_t>(blocks.bases.size() - 1)),
        lastOffset(blocks.lastOffset),
        periodBytes(blocks.periodBytes),
        periodicBlocks(blocks.periodicBlocks) {}

  const uint32_t* bases;
  const ShuffleMask* lowMasks;
  const ShuffleMask* highMasks;
  uint32_t last;  // the index of the last block, which is stored at lastOffset
  uint32_t lastOffset;
  uint32_t periodBytes;
  uint32_t periodicBlocks;
};

struct RowKernels {
  RowKernel luma;
  RowKernel chroma;
};

// Portable kernels, also the SIMD paths' fallbacks for what they do not vectorise.
void GatherLumaRow(const PlaneColumns& columns, const uint8_t* sourceRow, uint8_t* destinationRow);
void GatherChromaRow(const PlaneColumns& columns, const uint8_t* sourceRow,
                     uint8_t* destinationRow);
void HalveLumaRow(const PlaneColumns& columns, const uint8_t* sourceRow, uint8_t* destinationRow);
void HalveChromaRow(const PlaneColumns& columns, const uint8_t* sourceRow, uint8_t* destinationRow);

// Each path's kernels for a plan's methods.
RowKernels PortableRowKernels(const ColumnPlan& plan);
RowKernels Ssse3RowKernels(const ColumnPlan& plan);
#if defined(LUMORA_SCALER_AVX2)
RowKernels Avx2RowKernels(const ColumnPlan& plan);
#endif

}  // namespace scaler
