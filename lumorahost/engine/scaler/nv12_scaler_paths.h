// The scaler's instruction-set paths, for the tests and the benchmark that compare them.
// ScaleNV12Frame runs DispatchedScalerPath(); every path writes the same bytes.
#pragma once

#include <cstdint>

#include "engine/scaler/column_plan_cache.h"

enum class ScalerPath {
  kPortable,  // plain C++, any x86-64
  kSsse3,     // pshufb (the Windows build's fastest)
  kAvx2,      // 256-bit pshufb, native builds only
};

inline constexpr ScalerPath kAllScalerPaths[] = {ScalerPath::kPortable, ScalerPath::kSsse3,
                                                 ScalerPath::kAvx2};

const char* ScalerPathName(ScalerPath path);

// Whether this build has the path and this processor can run it.
bool ScalerPathAvailable(ScalerPath path);

// The fastest available path, chosen once per process.
ScalerPath DispatchedScalerPath();

// ScaleNV12Frame on the given path. Returns false, writing nothing, when the path is not
// available.
bool ScaleNV12FrameOn(ScalerPath path, scaler::ColumnPlanCache& plans, const uint8_t* source,
                      uint8_t* destination, int32_t sourceWidth, int32_t sourceHeight,
                      int32_t destinationWidth, int32_t destinationHeight);
