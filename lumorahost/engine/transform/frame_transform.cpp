// The frame transform.
#include "engine/transform/frame_transform.h"

#include <array>
#include <chrono>
#include <cstring>
#include <thread>

#include "channel/frame_size.h"
#include "diagnostics/log_message.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/scaler/nv12_scaler.h"
#include "engine/transform/frame_dumps.h"
#include "engine/transform/processing_size.h"
#include "engine/transform/sync_estimate.h"
#include "os/last_error.h"

namespace engine {

namespace {
// How long a sync is polled with only a yield between polls, and the pause between polls
// after that.
constexpr std::chrono::microseconds kSyncSpinBudget{1000};
constexpr std::chrono::microseconds kSyncPause{100};
}  // namespace

// Scratch frames of the scaled path, the packed copy of a frame whose rows are padded,
// since the scaler lays rows out at their width, and the scaler's column plans, made with
// room for any widths so that no geometry allocates on the frame path.
struct FrameTransformer::ScratchBuffers {
  alignas(64) std::array<uint8_t, channel::kMaxFrameBytes> ScaledInputBuffer;
  alignas(64) std::array<uint8_t, channel::kMaxFrameBytes> ScaledOutputBuffer;
  alignas(64) std::array<uint8_t, channel::kMaxFrameBytes> PackedFrameBuffer;
  scaler::ColumnPlanCache ColumnPlans;
};

// Everything the transform remembers between frames.
struct FrameTransformer::Memory {
  explicit Memory(const TransformSettings& chosen)
      : settings(chosen),
        prepareFailed(chosen.clock),
        resizeRefused(chosen.clock),
        noResizeRefused(chosen.clock),
        resizeSyncFailed(chosen.clock),
        noResizeSyncFailed(chosen.clock),
        passthrough(chosen.clock) {}
  TransformSettings settings;
  bool sdkBusy = false;
  uint32_t passedWhileBusy = 0;
  // Frames that failed in the SDK in a row (ProcessingFrame other than a refusal, or the
  // sync), towards kSdkFailuresInARow.
  uint32_t failuresInARow = 0;
  // Frames the SDK was given and failed at one step or more, and its status at the last
  // failed step; whether the frame in progress has failed already.
  uint64_t sdkFailures = 0;
  int32_t lastSdkFailure = 0;
  bool frameFailed = false;
  void NoteFailure(KoExpVimaStatus status) {
    if (!frameFailed) ++sdkFailures;
    frameFailed = true;
    lastSdkFailure = status;
  }
  bool dumped = false;
  uint64_t lastDumpMs = 0;
  SyncEstimate syncEstimate;
  diagnostics::RepeatedMessage prepareFailed;
  diagnostics::RepeatedMessage resizeRefused;
  diagnostics::RepeatedMessage noResizeRefused;
  diagnostics::RepeatedMessage resizeSyncFailed;
  diagnostics::RepeatedMessage noResizeSyncFailed;
  diagnostics::RepeatedMessage passthrough;
  threads::SystemShortPause systemPause;
};

namespace {

void CopyThrough(const TransformFrame& frame) {
  std::memcpy(frame.output, frame.input, frame.frameSize);
}

void PackRows(const uint8_t* from, size_t fromStride, uint8_t* to, size_t toStride, size_t rowBytes,
              size_t rows) {
  for (size_t row = 0; row < rows; ++row)
    std::memcpy(to + row * toStride, from + row * fromStride, rowBytes);
}

}  // namespace

FrameTransformer::FrameTransformer(SdkObjects& sdk, FrameDumps& dumps,
                                   const TransformSettings& settings)
    : Sdk(sdk),
      dumps_(dumps),
      scratch_(std::make_unique<ScratchBuffers>()),
      memory_(std::make_unique<Memory>(settings)) {}

FrameTransformer::~FrameTransformer() = default;

// The refused frame as the SDK saw it, on the first refusal and then at most once per
// interval: an SDK that refuses everything must not fill the disk from the frame path.
void FrameTransformer::DumpRefusedFrame(const uint8_t* data, size_t bytes) {
  Memory& memory = *memory_;
  const uint64_t now = memory.settings.clock();
  if (memory.dumped && now - memory.lastDumpMs < memory.settings.refusalDumpIntervalMs) return;
  memory.dumped = true;
  memory.lastDumpMs = now;
  dumps_.Write("KoSDK_In_Frame_Error.yuv", data, bytes);
}

uint64_t SteadyMicroseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Polls the sync until it answers something other than "still running" or the frame has
// taken too long (then it answers 1, and the SDK keeps the frame). When the last frames of
// this geometry and configuration say how long the SDK takes, the thread sleeps for most
// of that first, so no core is kept busy while the GPU works; the polls after it (and all
// of them for a frame of a new geometry or configuration) follow each other with a pause
// of 100 us, after a first millisecond with only a yield between them when there was no
// sleep, so that a quick SDK is seen at once. A frame already finished at the first poll
// after the sleep may mean that the SDK has become quicker than the sleep: after each such
// frame the next sleep is a quarter of the one before, until a frame is found running
// (SyncEstimate::FoundFinished). The pauses and the sleep wait for no timer tick
// (ShortPause): a tick would hold a finished frame for up to 15.6 ms on Windows. How late
// the sleep ends is measured, and the next sleeps are that much shorter: a timer that
// wakes late (Wine's high-resolution timer ends on its server's millisecond) would
// otherwise hold every frame past the SDK's end, by more than the polls would.
KoExpVimaStatus FrameTransformer::SyncWithin(IKoExpVimaInterface& sdk, KoExpContext context,
                                             const SyncKey& key, uint64_t submittedUs) {
  Memory& memory = *memory_;
  const TransformSettings& settings = memory.settings;
  threads::ShortPause& pause = settings.pause != nullptr ? *settings.pause : memory.systemPause;
  const uint64_t start = settings.clock();
  const uint64_t sleepUs = settings.sleepOnEstimate ? memory.syncEstimate.SleepUs(key) : 0;
  if (sleepUs != 0) {
    const uint64_t since = settings.microseconds() - submittedUs;
    if (since < sleepUs) {
      const uint64_t askedUs = sleepUs - since;
      const uint64_t before = settings.microseconds();
      pause.For(std::chrono::microseconds(askedUs));
      const uint64_t sleptUs = settings.microseconds() - before;
      memory.syncEstimate.SleptLate(sleptUs > askedUs ? sleptUs - askedUs : 0);
    }
  }
  const uint64_t spinUntil = settings.microseconds() + (sleepUs == 0 ? kSyncSpinBudget.count() : 0);
  for (bool firstPoll = true;; firstPoll = false) {
    const KoExpVimaStatus status = sdk.SyncOperation(context);
    Sdk.KoStatus.store(status);
    if (status == kKoSuccess) {
      const uint64_t tookUs = settings.microseconds() - submittedUs;
      if (sleepUs != 0 && firstPoll) {
        memory.syncEstimate.FoundFinished(key, tookUs);
      } else {
        memory.syncEstimate.Record(key, tookUs);
      }
      return status;
    }
    if (status != kKoSyncRunning || settings.clock() - start >= settings.syncLimitMs) return status;
    if (settings.microseconds() < spinUntil) {
      std::this_thread::yield();
    } else {
      pause.For(kSyncPause);
    }
  }
}

void FrameTransformer::CountSdkFrame(bool failed, KoExpVimaStatus status) {
  Memory& memory = *memory_;
  if (!failed) {
    memory.failuresInARow = 0;
    return;
  }
  if (++memory.failuresInARow < kSdkFailuresInARow) return;
  memory.failuresInARow = 0;
  if (Sdk.health.MarkLost(SdkFailure::FramesFailing, status, memory.settings.clock())) {
    LogMessageA("KoSDK is lost: %u frames in a row failed in it (the last with %d).\n",
                kSdkFailuresInARow, status);
  }
}

void FrameTransformer::ForgetSdk() {
  Memory& memory = *memory_;
  memory.sdkBusy = false;
  memory.passedWhileBusy = 0;
  memory.failuresInARow = 0;
}

TransformResult FrameTransformer::Transform(const TransformFrame& frame, Variant variant) {
  Memory& memory = *memory_;
  IKoExpVimaInterface* sdk = Sdk.pKoRenderer.load();
  const KoExpContext context = Sdk.hKoContext.load();
  const bool processable = variant == Variant::Resize
                               ? ProcessableNV12(frame.width, frame.height, frame.stride)
                               : ProcessablePacked(frame.width, frame.height, frame.frameSize);
  if (sdk == nullptr || context == nullptr || !processable) {
    CopyThrough(frame);
    return TransformResult::PassedThrough;
  }

  // After a sync that ran out, each frame first asks whether the SDK has finished the
  // frame it kept; until it has, frames pass by it.
  if (memory.sdkBusy) {
    const KoExpVimaStatus status = sdk->SyncOperation(context);
    Sdk.KoStatus.store(status);
    if (status == kKoSyncRunning) {
      ++memory.passedWhileBusy;
      CopyThrough(frame);
      return TransformResult::PassedThrough;
    }
    LogMessageA("KoSDK answers again (SyncOperation = %d) after %u frames passed through.\n",
                status, memory.passedWhileBusy);
    memory.sdkBusy = false;
    memory.passedWhileBusy = 0;
  }

  const ProcessingSize size = variant == Variant::Resize
                                  ? NV12ProcessingSize(frame.width, frame.height)
                                  : ProcessingSize{frame.width, frame.height, false};
  const bool padded = size.scaled && frame.stride != frame.width;
  SdkInputImage.format = frame.imageFormat;
  if (size.scaled) {
    const uint8_t* source = frame.input;
    if (padded) {
      const size_t w = static_cast<size_t>(frame.width), h = static_cast<size_t>(frame.height);
      const size_t stride = static_cast<size_t>(frame.stride);
      PackRows(frame.input, stride, scratch_->PackedFrameBuffer.data(), w, w, h);
      PackRows(frame.input + h * stride, stride, scratch_->PackedFrameBuffer.data() + h * w, w, w,
               h / 2);
      source = scratch_->PackedFrameBuffer.data();
    }
    ScaleNV12Frame(scratch_->ColumnPlans, source, scratch_->ScaledInputBuffer.data(), frame.width,
                   frame.height, size.width, size.height);
    FillScaledRemainder(scratch_->ScaledInputBuffer.data(), size.width, size.height);
    SdkInputImage.data = scratch_->ScaledInputBuffer.data();
    SdkOutputImage.data = scratch_->ScaledOutputBuffer.data();
  } else {
    SdkInputImage.data = const_cast<uint8_t*>(frame.input);  // the SDK only reads its input
    SdkOutputImage.data = frame.output;
  }
  // The 2-byte format's frame is packed whatever its header's stride says: the channel
  // copies width x 2 bytes a row, and rows at a wider stride would reach past the frame
  // into bytes of earlier ones.
  const int32_t sdkStride = size.scaled                  ? size.width
                            : variant == Variant::Resize ? frame.stride
                                                         : frame.width * 2;
  for (KoExpVimaImage* image : {&SdkInputImage, &SdkOutputImage}) {
    image->width = size.width;
    image->height = size.height;
    image->stride = sdkStride;
  }
  SdkOutputImage.format = SdkInputImage.format;

  memory.frameFailed = false;
  KoExpVimaStatus status = sdk->PrepareProcessing(context, Sdk.CacheFolderPath);
  int32_t error = LastSystemError();
  Sdk.KoStatus.store(status);
  if (status != kKoSuccess) {
    memory.NoteFailure(status);
    memory.prepareFailed.LogA("PrepareProcessing failed! KoExpVimaStatus = %d, GetLastError = %d\n",
                              status, error);
  }

  const SyncKey syncKey{SdkInputImage.width, SdkInputImage.height, SdkInputImage.stride,
                        SdkInputImage.format, Sdk.configChanges.load(std::memory_order_relaxed)};
  const uint64_t submittedUs = memory.settings.microseconds();
  status = sdk->ProcessingFrame(context, &SdkInputImage, &SdkOutputImage);
  error = LastSystemError();
  Sdk.KoStatus.store(status);
  // A refused frame says nothing of the device; any other failure counts against it.
  const bool refusedFrame = status == kKoFrameRefused || status == kKoFrameRefusedAlt;
  const bool submitFailed = status != kKoSuccess && !refusedFrame;
  const KoExpVimaStatus submitStatus = status;
  if (status != kKoSuccess) {
    memory.NoteFailure(status);
    diagnostics::RepeatedMessage& refused =
        variant == Variant::Resize ? memory.resizeRefused : memory.noResizeRefused;
    refused.LogA(
        "!!! KoSDK ProcessingFrame() failed in %s: KoExpVimaStatus = %d, GetLastError = %d, "
        "framesize:[%d,%d]\n",
        variant == Variant::Resize ? "TransformImage_KOSDK_Effect_Resize"
                                   : "TransformImage_KOSDK_Effect_NoResize",
        status, error, SdkInputImage.width, SdkInputImage.height);
    if (refusedFrame) {
      memory.passthrough.LogA("Passthrough current frame. Dump the frame to c:\\app_dump\\...");
      const size_t dumpBytes = variant == Variant::Resize
                                   ? static_cast<size_t>(SdkInputImage.height) *
                                         static_cast<size_t>(SdkInputImage.width) * 3 / 2
                                   : frame.frameSize;
      DumpRefusedFrame(SdkInputImage.data, dumpBytes);
      CopyThrough(frame);
      return TransformResult::PassedThrough;
    }
  }

  status = SyncWithin(*sdk, context, syncKey, submittedUs);
  if (status != kKoSuccess) {
    memory.NoteFailure(status);
    error = LastSystemError();
    const bool kept = status == kKoSyncRunning;
    memory.sdkBusy = kept;
    if (!kept) {
      CountSdkFrame(true, status);
    } else if (Sdk.health.MarkLost(SdkFailure::FrameKept, status, memory.settings.clock())) {
      // A frame that does not finish within the sync's bound: the device hangs.
      LogMessageA("KoSDK is lost: a frame has not finished within %d ms.\n",
                  static_cast<int>(memory.settings.syncLimitMs));
    }
    if (variant == Variant::NoResize) {
      memory.noResizeSyncFailed.LogA("SyncOperation failed!\n");
      return kept ? TransformResult::SdkKeptFrame : TransformResult::OutputUntouched;
    }
    memory.resizeSyncFailed.LogA(
        "KoSDK SyncOperation failed! KoExpVimaStatus = %d, GetLastError = %d, framesize:[%d,%d]\n",
        status, error, SdkInputImage.width, SdkInputImage.height);
    if (kept && !size.scaled) return TransformResult::SdkKeptFrame;
    CopyThrough(frame);
    return TransformResult::PassedThrough;
  }

  CountSdkFrame(submitFailed, submitStatus);
  if (size.scaled) {
    uint8_t* target = padded ? scratch_->PackedFrameBuffer.data() : frame.output;
    ScaleNV12Frame(scratch_->ColumnPlans, scratch_->ScaledOutputBuffer.data(), target, size.width,
                   size.height, frame.width, frame.height);
    FillScaledRemainder(target, frame.width, frame.height);
    if (padded) {
      // The picture at its stride; the bytes after each row are the input's own.
      const size_t w = static_cast<size_t>(frame.width), h = static_cast<size_t>(frame.height);
      const size_t stride = static_cast<size_t>(frame.stride);
      CopyThrough(frame);
      PackRows(target, w, frame.output, stride, w, h);
      PackRows(target + h * w, w, frame.output + h * stride, stride, w, h / 2);
    }
  }
  return TransformResult::Processed;
}

TransformResult FrameTransformer::TransformResize(const TransformFrame& frame) {
  return Transform(frame, Variant::Resize);
}

TransformResult FrameTransformer::TransformNoResize(const TransformFrame& frame) {
  return Transform(frame, Variant::NoResize);
}

bool FrameTransformer::SdkStillBusy() const { return memory_->sdkBusy; }

uint64_t FrameTransformer::SdkFailures() const { return memory_->sdkFailures; }

int32_t FrameTransformer::LastSdkFailure() const { return memory_->lastSdkFailure; }

}  // namespace engine
