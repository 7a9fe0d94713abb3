// The frame transform: one camera frame through the SDK with the effects that are set
// up. The caller hands in the frame's geometry, its input and the buffer for the result;
// nobody else may read that buffer until the transform has returned, and while the SDK
// still owns a frame (SdkStillBusy) not the buffer of that frame either.
#pragma once

#include <cstddef>
#include <cstdint>

#include "diagnostics/repeated_message.h"
#include "engine/sdk/koexpvima.h"

namespace engine {

struct TransformFrame {
  int32_t width;
  int32_t height;
  int32_t stride;
  uint32_t frameSize;   // bytes of the frame in `input`, as the channel sized it
  int32_t imageFormat;  // the SDK's pixel format: 5 NV12, 6 the 2-byte format
  const uint8_t* input;
  uint8_t* output;  // at least frameSize bytes; for the SDK, stride x rows of the picture
};

enum class TransformResult {
  Processed,        // the result is the SDK's
  PassedThrough,    // the result is a copy of the input
  OutputUntouched,  // the 2-byte format's failed sync: the result buffer was not written
  SdkKeptOutput     // a sync ran out while the SDK was writing the result buffer itself:
                    // it was not written here and may still be written by the SDK, so it
                    // must not be handed on or reused while SdkStillBusy()
};

struct TransformSettings {
  diagnostics::MillisecondClock clock = diagnostics::SteadyMilliseconds;
  // How long a frame may take before its sync counts as failed.
  uint64_t syncLimitMs = 2000;
  // After the first dump of a refused frame, at most one more per this interval.
  uint64_t refusalDumpIntervalMs = 60000;
};

// For media format 1 (NV12): a frame taller than 720 rows is scaled to its processing size
// for the SDK and the result back.
TransformResult TransformResize(const TransformFrame& frame);
// For every other format: the frame goes to the SDK as it is.
TransformResult TransformNoResize(const TransformFrame& frame);

// True from a sync that ran out until the SDK has answered for that frame: until then
// every frame passes through, and the buffer that frame was to be written into may still
// be written by the SDK.
bool SdkStillBusy();

// For tests: the settings in use, and a fresh start (no busy SDK, no dump yet, messages
// as new).
void UseTransformSettings(const TransformSettings& settings);
void ResetTransformState();

}  // namespace engine
