// The frame transform: one camera frame through the SDK with the effects that are set
// up. The caller hands in the frame's geometry, its input and the buffer for the result;
// nobody may write the input or read the result buffer until the transform has returned,
// and while the SDK still owns a frame it kept (SdkStillBusy) neither that frame's input
// nor its result buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "diagnostics/repeated_message.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/sdk/koexpvima.h"
#include "engine/transform/frame_dumps.h"
#include "engine/transform/sync_estimate.h"
#include "os/short_pause.h"

namespace engine {

struct TransformFrame {
  int32_t width;
  int32_t height;
  int32_t stride;
  uint32_t frameSize;   // bytes of the frame in `input`, as the channel sized it
  int32_t imageFormat;  // the SDK's pixel format: 5 NV12, 6 the 2-byte format
  const uint8_t* input;
  // At least frameSize bytes: NV12 the picture's rows at the stride, the 2-byte format
  // packed rows of twice the width.
  uint8_t* output;
};

enum class TransformResult {
  Processed,        // the result is the SDK's
  PassedThrough,    // the result is a copy of the input
  OutputUntouched,  // the 2-byte format's failed sync: the result buffer was not written
  SdkKeptFrame      // a sync ran out on a frame the SDK was given as it came (not
                    // scaled): the SDK still reads its input and may still write its
                    // result buffer, so neither may be written, nor the result handed on,
                    // while SdkStillBusy()
};

uint64_t SteadyMicroseconds();

struct TransformSettings {
  diagnostics::MillisecondClock clock = diagnostics::SteadyMilliseconds;
  // How long a frame may take before its sync counts as failed.
  uint64_t syncLimitMs = 2000;
  // After the first dump of a refused frame, at most one more per this interval.
  uint64_t refusalDumpIntervalMs = 60000;
  // The pause between two polls of a sync that takes a while, and the sleep before the
  // first poll when the SDK's time is known; null for the system's.
  threads::ShortPause* pause = nullptr;
  // Microseconds of a steady clock, for the SDK's time per frame.
  uint64_t (*microseconds)() = SteadyMicroseconds;
  // Sleep for most of the SDK's time per frame, as the last frames of this geometry and
  // configuration took it, before the first poll; off: every frame is polled from the start
  // (benchmarks measure that as their reference).
  bool sleepOnEstimate = true;
};

// The transform of one service host: the SDK's image records of the frame in progress,
// the scratch frames of the scaled path and what it remembers between frames. Only the
// processing thread runs it.
class FrameTransformer {
 public:
  FrameTransformer(SdkObjects& sdk, FrameDumps& dumps, const TransformSettings& settings = {});
  ~FrameTransformer();
  FrameTransformer(const FrameTransformer&) = delete;
  FrameTransformer& operator=(const FrameTransformer&) = delete;

  // For media format 1 (NV12): a frame taller than 720 rows is scaled to its processing
  // size for the SDK and the result back.
  TransformResult TransformResize(const TransformFrame& frame);
  // For every other format: the frame goes to the SDK as it is.
  TransformResult TransformNoResize(const TransformFrame& frame);

  // True from a sync that ran out until the SDK has answered for that frame: until then
  // every frame passes through, the SDK may still read that frame's input, and the buffer
  // that frame was to be written into may still be written by the SDK.
  bool SdkStillBusy() const;
  // Frames the SDK was given and failed at a step or more (preparation, processing, sync),
  // and the SDK's status at the last failed step (0 before any).
  uint64_t SdkFailures() const;
  int32_t LastSdkFailure() const;
  // The SDK was replaced (its device lost and brought up again): a frame it kept and the
  // failures in a row are forgotten. Only while no transform runs.
  void ForgetSdk();

  // The records of the frame handed to the SDK and of the result it writes.
  KoExpVimaImage SdkInputImage{};
  KoExpVimaImage SdkOutputImage{};

 private:
  enum class Variant { Resize, NoResize };
  struct ScratchBuffers;
  struct Memory;

  TransformResult Transform(const TransformFrame& frame, Variant variant);
  // Counts a frame the SDK was given, failed in it or not, towards kSdkFailuresInARow:
  // the SDK's health is marked lost at the last of them.
  void CountSdkFrame(bool failed, KoExpVimaStatus status);
  void DumpRefusedFrame(const uint8_t* data, size_t bytes);
  KoExpVimaStatus SyncWithin(IKoExpVimaInterface& sdk, KoExpContext context, const SyncKey& key,
                             uint64_t submittedUs);

  SdkObjects& Sdk;
  FrameDumps& dumps_;
  const std::unique_ptr<ScratchBuffers> scratch_;
  const std::unique_ptr<Memory> memory_;
};

}  // namespace engine
