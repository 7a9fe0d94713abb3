// Nearest-neighbour scaling of NV12 frames for the frame transform, and the filling of the
// border that the scaler leaves.
//
// A frame of width x height is a luma plane of height rows of width bytes, directly followed
// by the interleaved chroma plane (U, V, U, V, ...) of height / 2 rows of width bytes. Rows
// have no padding.
#pragma once

#include <cstdint>

#include "engine/scaler/column_plan_cache.h"

// Sizes the scaler accepts, in pixels, for each of the four dimensions. Below the minimum
// there is nothing to sample from; above the maximum the 16.16 fixed-point products of a
// coordinate and its step no longer fit in 32 bits. A call with any dimension outside this
// range, or a destination below kMinWrittenDimension, writes nothing (ScalerWritesFrame).
inline constexpr int32_t kMinScaledDimension = 2;
inline constexpr int32_t kMaxScaledDimension = 65535;
// The scaler writes whole blocks of 8 rows and 8 columns: a destination narrower or lower
// than this gets nothing.
inline constexpr int32_t kMinWrittenDimension = 8;

// Whether a frame of these sizes is a destination the scaler writes and FillScaledRemainder
// then completes, every byte of it: both sizes from kMinWrittenDimension to
// kMaxScaledDimension.
constexpr bool ScalerCompletesFrame(int32_t width, int32_t height) {
  return width >= kMinWrittenDimension && width <= kMaxScaledDimension &&
         height >= kMinWrittenDimension && height <= kMaxScaledDimension;
}

// Whether ScaleNV12Frame writes anything for these sizes: the source's within the scaler's
// limits, the destination one it completes. Whoever needs every byte of a scaled frame
// asks this first; the scaler itself writes nothing when it is false.
constexpr bool ScalerWritesFrame(int32_t sourceWidth, int32_t sourceHeight,
                                 int32_t destinationWidth, int32_t destinationHeight) {
  return sourceWidth >= kMinScaledDimension && sourceWidth <= kMaxScaledDimension &&
         sourceHeight >= kMinScaledDimension && sourceHeight <= kMaxScaledDimension &&
         ScalerCompletesFrame(destinationWidth, destinationHeight);
}

// Scales source (sourceWidth x sourceHeight) into destination (destinationWidth x
// destinationHeight), nearest neighbour in 16.16 fixed point:
//   step = (sourceSize * 65536) / destinationSize + 1,
//   source coordinate = (destination coordinate * step) >> 16, clamped to the last pixel.
// Only the first destinationHeight & ~7 rows and destinationWidth & ~7 columns of each plane
// are written (chroma: the chroma rows and bytes that correspond to them); the rest of the
// destination keeps what it held (FillScaledRemainder fills it). A chroma pair samples the
// pair that holds the source column, clamped to the last whole pair of an odd-width row.
// The scaler never reads or writes outside the two planes of each frame, and allocates
// nothing. The column tables come from `plans`, the caller's cache (built there on first
// use of a pair of widths): calls with caches of their own may run on several threads at
// once.
void ScaleNV12Frame(scaler::ColumnPlanCache& plans, const uint8_t* source, uint8_t* destination,
                    int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                    int32_t destinationHeight);

// Completes a frame of width x height that ScaleNV12Frame wrote: the last written column is
// repeated into the columns after it (chroma as U,V pairs; on an odd width the last byte
// takes the pair's U), then the last written row into the rows after it, in both planes.
// A frame that ScalerCompletesFrame refuses (nothing was written) is left unchanged.
void FillScaledRemainder(uint8_t* frame, int32_t width, int32_t height);
