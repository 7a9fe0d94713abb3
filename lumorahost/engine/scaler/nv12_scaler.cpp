// The frame loop shared by every path: rows picked by the vertical step, a row whose source
// row is the same as the one above copied from it, the columns done by the path's row
// kernels for the widths' cached column plan.
#include "engine/scaler/nv12_scaler.h"

#include <cstddef>
#include <cstring>

#include "engine/scaler/column_plan_cache.h"
#include "engine/scaler/cpu_features.h"
#include "engine/scaler/nv12_scaler_paths.h"
#include "engine/scaler/row_kernels.h"
#include "engine/scaler/scale_geometry.h"

namespace scaler {
namespace {

// One call's borrowed planes and sizes. Each width is also its row stride, and the chroma plane is
// found from width * height, so both must be the real buffer sizes.
struct Frame {
  const uint8_t* source;
  uint8_t* destination;
  int32_t sourceWidth;
  int32_t sourceHeight;
  int32_t destinationWidth;
  int32_t destinationHeight;
};

void ScaleLuma(const Frame& frame, const PlaneColumns& columns, RowKernel kernel) {
  const uint32_t step = FixedPointStep(frame.sourceHeight, frame.destinationHeight);
  const auto sourceStride = static_cast<size_t>(frame.sourceWidth);
  const auto stride = static_cast<size_t>(frame.destinationWidth);
  const int32_t rows = WrittenExtent(frame.destinationHeight);
  uint8_t* row = frame.destination;
  uint32_t previous = 0;
  for (int32_t y = 0; y < rows; ++y, row += stride) {
    const uint32_t sourceRow = SourceCoordinate(y, step, frame.sourceHeight);
    // Enlarging repeats source rows: from 4 to 8 rows the step is 32769, so rows 0 to 3 take
    // source rows 0, 0, 1, 1. The y > 0 test is needed because previous starts at 0, a real source
    // row, and row 0 has no row above it to copy.
    if (y > 0 && sourceRow == previous) {
      // Copying only the written bytes leaves the columns past them as they were, just as the
      // kernel path must.
      std::memcpy(row, row - stride, columns.writtenBytes);
    } else {
      kernel(columns, frame.source + sourceRow * sourceStride, row);
    }
    previous = sourceRow;
  }
}

// Chroma row y / 2 of every even destination row y.
void ScaleChroma(const Frame& frame, const PlaneColumns& columns, RowKernel kernel) {
  // The step comes from the full luma heights, since y below counts luma rows; a step made from
  // the halved heights could pick different rows.
  const uint32_t step = FixedPointStep(frame.sourceHeight, frame.destinationHeight);
  const auto sourceStride = static_cast<size_t>(frame.sourceWidth);
  const auto stride = static_cast<size_t>(frame.destinationWidth);
  const uint8_t* sourcePlane =
      frame.source + sourceStride * static_cast<size_t>(frame.sourceHeight);
  // The plane starts after all the luma rows, written or not: with a height of 10, at 10 * stride
  // although only 8 luma rows are written.
  uint8_t* row = frame.destination + stride * static_cast<size_t>(frame.destinationHeight);
  const int32_t rows = WrittenExtent(frame.destinationHeight);
  uint32_t previous = 0;
  for (int32_t y = 0; y < rows; y += 2, row += stride) {
    // Rows are compared after the conversion to chroma rows, so different luma rows can still
    // share a copy: from 4 to 8 rows, y = 0 and y = 2 take luma rows 0 and 1, both chroma row 0.
    const uint32_t sourceRow =
        SourceChromaRow(SourceCoordinate(y, step, frame.sourceHeight), frame.sourceHeight);
    if (y > 0 && sourceRow == previous) {
      std::memcpy(row, row - stride, columns.writtenBytes);
    } else {
      kernel(columns, sourcePlane + sourceRow * sourceStride, row);
    }
    previous = sourceRow;
  }
}

RowKernels KernelsOf(ScalerPath path, const ColumnPlan& plan) {
  switch (path) {
    case ScalerPath::kSsse3:
      return Ssse3RowKernels(plan);
#if defined(LUMORA_SCALER_AVX2)
    case ScalerPath::kAvx2:
      return Avx2RowKernels(plan);
#endif
    default:
      return PortableRowKernels(plan);
  }
}

void Scale(ScalerPath path, ColumnPlanCache& plans, const Frame& frame) {
  // This must come before Find, whose key packs each width into 16 bits and whose build divides by
  // the destination width. A refused call also evicts no cached plan.
  if (!ScalerWritesFrame(frame.sourceWidth, frame.sourceHeight, frame.destinationWidth,
                         frame.destinationHeight)) {
    return;
  }
  // The plan depends on widths alone, so frames of different heights share it. The reference lasts
  // until the next Find, so both planes are scaled before anything else uses the cache.
  const ColumnPlan& plan = plans.Find(frame.sourceWidth, frame.destinationWidth);
  const RowKernels kernels = KernelsOf(path, plan);
  ScaleLuma(frame, plan.luma, kernels.luma);
  ScaleChroma(frame, plan.chroma, kernels.chroma);
}

}  // namespace
}  // namespace scaler

const char* ScalerPathName(ScalerPath path) {
  switch (path) {
    case ScalerPath::kPortable:
      return "portable";
    case ScalerPath::kSsse3:
      return "ssse3";
    case ScalerPath::kAvx2:
      return "avx2";
  }
  // Reached only by a value outside the enumerators.
  return "unknown";
}

bool ScalerPathAvailable(ScalerPath path) {
  switch (path) {
    case ScalerPath::kPortable:
      return true;
    case ScalerPath::kSsse3:
      return scaler::ProcessorHasSsse3();
    // AVX2 needs both the build's macro and the processor; without the macro KernelsOf has no case
    // for it and would fall back to the portable kernels.
    case ScalerPath::kAvx2:
#if defined(LUMORA_SCALER_AVX2)
      return scaler::ProcessorHasAvx2();
#else
      return false;
#endif
  }
  return false;
}

ScalerPath DispatchedScalerPath() {
  // The static's initializer runs once, even when several threads make the first call. Candidates
  // are listed fastest first, so the first available one wins.
  static const ScalerPath path = [] {
    for (ScalerPath fastest : {ScalerPath::kAvx2, ScalerPath::kSsse3}) {
      if (ScalerPathAvailable(fastest)) return fastest;
    }
    return ScalerPath::kPortable;
  }();
  return path;
}

bool ScaleNV12FrameOn(ScalerPath path, scaler::ColumnPlanCache& plans, const uint8_t* source,
                      uint8_t* destination, int32_t sourceWidth, int32_t sourceHeight,
                      int32_t destinationWidth, int32_t destinationHeight) {
  // Checked before any kernel is chosen, since running unsupported instructions would fault. True
  // means only that the path was available: sizes that Scale refuses still return true with
  // nothing written.
  if (!ScalerPathAvailable(path)) return false;
  scaler::Scale(
      path, plans,
      {source, destination, sourceWidth, sourceHeight, destinationWidth, destinationHeight});
  return true;
}

void ScaleNV12Frame(scaler::ColumnPlanCache& plans, const uint8_t* source, uint8_t* destination,
                    int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                    int32_t destinationHeight) {
  scaler::Scale(
      DispatchedScalerPath(), plans,
      {source, destination, sourceWidth, sourceHeight, destinationWidth, destinationHeight});
}
