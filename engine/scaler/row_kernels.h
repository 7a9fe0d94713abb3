// The row kernels of each instruction-set path: they write one destination row's written
// bytes of one plane from one source row, as the plane's columns say.
#pragma once

#include <cstdint>

#include "column_plan.h"

namespace scaler {

using RowKernel = void (*)(const PlaneColumns& columns, const uint8_t* sourceRow,
                           uint8_t* destinationRow);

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
