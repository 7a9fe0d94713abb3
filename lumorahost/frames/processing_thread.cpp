// The frame processing thread.
#include "frames/processing_thread.h"

#include <chrono>

#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "engine/config/effect_parameters.h"
#include "engine/transform/frame_dumps.h"
#include "engine/transform/frame_transform.h"
#include "engine/transform/transform_entry.h"
#include "frames/frame_path.h"
#include "os/media_clock.h"

namespace frames {

FramePath Path;

namespace {

// The transform of the frame handed over, into the next result buffer, with the dumps of
// every N-th frame; then the result published, or the last one withdrawn.
void ProcessHandedFrame(uint32_t& counter) {
  const HandedFrame frame = Path.handed;
  uint8_t* const input = channel::Buffers.InputFrameBuffer.data();
  uint8_t* const output = Path.results.WriteBuffer();
  const bool dumping = DumpFrameInterval.load() != 0 && counter == DumpFrameInterval.load();
  int64_t TimingStart = 0;
  if (dumping) {
    engine::CurrentFrameDumps().Write("frame_server_in.yuv", input, frame.frameSize);
    TimingStart = engine::CurrentMediaClock().Now();
  }

  const bool nv12 = frame.geometry.mediaFormat == DMFT_FORMAT_NV12;
  SdkInputImage.format = nv12 ? kKoImageNv12 : kKoImageYuy2;
  const engine::TransformFrame request{static_cast<int32_t>(frame.geometry.width),
                                       static_cast<int32_t>(frame.geometry.height),
                                       static_cast<int32_t>(frame.geometry.stride),
                                       frame.frameSize,
                                       SdkInputImage.format,
                                       input,
                                       output};
  const engine::TransformResult result =
      nv12 ? engine::TransformResize(request) : engine::TransformNoResize(request);
  const bool written = result == engine::TransformResult::Processed ||
                       result == engine::TransformResult::PassedThrough;

  if (DumpFrameInterval.load() != 0 && counter == DumpFrameInterval.load()) {
    counter = 0;
    const uint32_t elapsed = static_cast<uint32_t>(engine::CurrentMediaClock().Now()) -
                             static_cast<uint32_t>(TimingStart);
    LogMessageA("KoSDK processed a frame with duration %d ms.\n",
                static_cast<int>(elapsed / 10000));
    if (written) engine::CurrentFrameDumps().Write("frame_server_out.yuv", output, frame.frameSize);
  }

  // Only the SDK's own result is handed back; anything else withdraws the last result, so
  // the worker answers requests with their own input until the SDK delivers again.
  if (result == engine::TransformResult::SdkKeptOutput) {
    // The SDK answered for any frame it kept before this one was submitted, so a buffer
    // still lent is free again.
    if (Path.results.HasLentBuffer()) Path.results.ReturnLentBuffer();
    Path.results.LendWriteBuffer();
  }
  ResultTag tag;
  tag.valid = result == engine::TransformResult::Processed;
  tag.geometry = frame.geometry;
  tag.frameSize = frame.frameSize;
  Path.results.Publish(tag);
  if (Path.results.HasLentBuffer() && !engine::SdkStillBusy()) Path.results.ReturnLentBuffer();
}

}  // namespace

int32_t LocalProcessEffectFunction() {
  static diagnostics::RepeatedMessage waitFailed;
  uint32_t counter = 0;
  while (channel::Frame.isServiceStopping.load() == 0) {
    if (channel::Channel.hLocalEventStartProc.Wait(kernel::kWaitForever) !=
        kernel::WaitResult::Signaled) {
      waitFailed.LogA("Server: WaitForSingleObject hLocalEventStartProc failed.\n");
      // A wait that fails fails again at once: pause rather than spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ++counter;
      continue;
    }
    if (channel::Frame.isServiceStopping.load() != 0) break;
    ProcessHandedFrame(counter);
    if (channel::Frame.isSetupInProgress.load() != 0) channel::Frame.isSetupInProgress.store(0);
    channel::Channel.hLocalEventCompleteProc.Set();
    ++counter;
  }
  return 0;
}

ProcessingThread::~ProcessingThread() {
  if (!Running()) return;
  RequestStop();
  WaitFor(threads::kOwnerEndWait);
}

bool ProcessingThread::Start(uint32_t& error) {
  return thread_.Start(
      [] {
        try {
          LocalProcessEffectFunction();
        } catch (...) {
          LogMessageA("LocalProcessEffectFunction: an exception ended the thread.\n");
        }
      },
      error);
}

void ProcessingThread::RequestStop() {
  channel::Frame.isServiceStopping.store(1);
  channel::Channel.hLocalEventStartProc.Set();
}

bool ProcessingThread::WaitFor(std::chrono::milliseconds bound) { return thread_.WaitFor(bound); }

void ProcessingThread::Stop() {
  if (!Running()) return;
  RequestStop();
  WaitFor(threads::kWaitWithoutBound);
}

}  // namespace frames
