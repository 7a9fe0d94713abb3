// The frame processing thread.
#include "frames/processing_thread.h"

#include <chrono>

#include "diagnostics/log_message.h"
#include "diagnostics/queued_message_writer.h"

namespace frames {

namespace {

// The transform of the frame handed over, into the next result buffer, with the dumps of
// every N-th frame; then the result published, or the last one withdrawn. The frame's
// set-up period, if any, ends with it.
void ProcessHandedFrame(HostState& state, uint32_t& counter) {
  FramePath& Path = state.Path;
  engine::FrameTransformer& transformer = state.Transformer;
  const HandedFrame frame = Path.handed;
  uint8_t* const input = state.InputBuffer(frame.input);
  uint8_t* const output = Path.results.WriteBuffer();
  const uint32_t interval = state.DumpFrameInterval.load();
  const bool dumping = interval != 0 && counter == interval;
  int64_t TimingStart = 0;
  if (dumping) {
    state.dumps.Write("frame_server_in.yuv", input, frame.frameSize);
    TimingStart = state.clock.Now();
  }

  // Read before the transform: a recovery that replaces the SDK waits for it to end.
  const uint32_t generation = state.Sdk.health.Generation();
  const bool nv12 = frame.geometry.mediaFormat == DMFT_FORMAT_NV12;
  transformer.SdkInputImage.format = nv12 ? kKoImageNv12 : kKoImageYuy2;
  const engine::TransformFrame request{static_cast<int32_t>(frame.geometry.width),
                                       static_cast<int32_t>(frame.geometry.height),
                                       static_cast<int32_t>(frame.geometry.stride),
                                       frame.frameSize,
                                       transformer.SdkInputImage.format,
                                       input,
                                       output};
  const engine::TransformResult result =
      nv12 ? transformer.TransformResize(request) : transformer.TransformNoResize(request);
  const bool written = result == engine::TransformResult::Processed ||
                       result == engine::TransformResult::PassedThrough;

  if (dumping) {
    counter = 0;
    const uint32_t elapsed =
        static_cast<uint32_t>(state.clock.Now()) - static_cast<uint32_t>(TimingStart);
    LogMessageA("KoSDK processed a frame with duration %d ms.\n",
                static_cast<int>(elapsed / 10000));
    if (written) state.dumps.Write("frame_server_out.yuv", output, frame.frameSize);
  }

  // Only the SDK's own result is handed back; anything else withdraws the last result, so
  // the worker answers requests with their own input until the SDK delivers again.
  if (result == engine::TransformResult::SdkKeptFrame) {
    // The SDK answered for any frame it kept before this one was submitted, so a buffer
    // still lent is free again.
    if (Path.results.HasLentBuffer()) Path.results.ReturnLentBuffer();
    Path.results.LendWriteBuffer();
    // The SDK still reads this frame's input: the next frame goes into the other buffer,
    // which it let go when it answered for the frame it kept before.
    Path.nextInput.store(frame.input ^ 1u);
  }
  // Counted for the live state: this thread is the only writer of its counters.
  ProcessingCounters& counts = state.Counters.processing;
  if (result == engine::TransformResult::Processed) Bump(counts.processed);
  counts.sdkFailures.store(transformer.SdkFailures(), std::memory_order_relaxed);
  counts.lastSdkError.store(transformer.LastSdkFailure(), std::memory_order_relaxed);

  ResultTag tag;
  tag.valid = result == engine::TransformResult::Processed;
  tag.geometry = frame.geometry;
  tag.frameSize = frame.frameSize;
  tag.sdkGeneration = generation;
  Path.results.Publish(tag);
  if (Path.results.HasLentBuffer() && !transformer.SdkStillBusy()) Path.results.ReturnLentBuffer();

  // One operation, so a CMD_SETUP that the worker takes meanwhile is never cleared: it
  // opened a period of its own, which only a frame handed over in it ends.
  int32_t period = frame.setupPeriod;
  if (period != 0) state.Frame.isSetupInProgress.compare_exchange_strong(period, 0);
}

}  // namespace

int32_t LocalProcessEffectFunction(HostState& state, const std::atomic<int32_t>& stopRequested) {
  diagnostics::RepeatedMessage waitFailed;
  uint32_t counter = 0;
  while (stopRequested.load() == 0) {
    if (state.Channel.hLocalEventStartProc.Wait(kernel::kWaitForever) !=
        kernel::WaitResult::Signaled) {
      waitFailed.LogA("Server: WaitForSingleObject hLocalEventStartProc failed.\n");
      // A wait that fails fails again at once: pause rather than spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      ++counter;
      continue;
    }
    if (stopRequested.load() != 0) break;
    ProcessHandedFrame(state, counter);
    // The idle token goes back: only this thread hands it out after a frame.
    state.Channel.hLocalEventCompleteProc.Set();
    ++counter;
  }
  return 0;
}

ProcessingThread::~ProcessingThread() {
  if (!Running()) return;
  RequestStop();
  Wake();
  WaitFor(threads::kOwnerEndWait);
}

bool ProcessingThread::Start(HostState& state, uint32_t& error) {
  state_ = &state;
  return thread_.Start(
      [this, &state] {
        const diagnostics::RoutedMessages routed(messages_);
        try {
          LocalProcessEffectFunction(state, stopRequested_);
        } catch (...) {
          LogMessageA("LocalProcessEffectFunction: an exception ended the thread.\n");
        }
      },
      error);
}

void ProcessingThread::Wake() {
  if (state_ != nullptr) state_->Channel.hLocalEventStartProc.Set();
}

bool ProcessingThread::WaitFor(std::chrono::milliseconds bound) { return thread_.WaitFor(bound); }

void ProcessingThread::Stop() {
  if (!Running()) return;
  RequestStop();
  Wake();
  WaitFor(threads::kWaitWithoutBound);
}

}  // namespace frames
