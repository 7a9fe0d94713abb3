// The frame worker.
#include "frames/frame_worker.h"

#include <chrono>
#include <cstdint>
#include <cstring>

#include "diagnostics/log_message.h"
#include "diagnostics/queued_message_writer.h"
#include "os/thread_priority.h"

namespace frames {

namespace {

constexpr char kWorkerName[] = "KoSDKServerImageEffectsThread";

// A frame whose second, third and fourth bytes are zero counts as empty.
bool Empty(const DMFTSharedData& record) {
  return record.frameData[1] == 0 && record.frameData[2] == 0 && record.frameData[3] == 0;
}

class Worker {
 public:
  Worker(WorkerService& service, HostState& state, SetupStarter& setup,
         const std::atomic<int32_t>& stopRequested, diagnostics::MillisecondClock clock)
      : service_(service),
        state_(state),
        setup_(setup),
        stopRequested_(stopRequested),
        sizeRule_(clock),
        waitFailed_(clock),
        setupCommand_(clock),
        initCommand_(clock),
        unknownCommand_(clock),
        emptyInput_(clock),
        emptyAnswer_(clock),
        setupNotStarted_(clock) {}

  void Run() {
    // Each answer holds up a camera: the worker runs above the process's other threads.
    if (const uint32_t error = threads::RaiseCurrentThreadPriority()) {
      LogMessageA(
          "%s: the thread's priority could not be raised (%d): its answers may wait behind "
          "other threads.\n",
          kWorkerName, static_cast<int>(error));
    }
    service_.LogServiceInformation(L"LumoraHostService ServiceWorkerEffectsThread starts.");
    state_.Frame.FrameSize.store(
        (state_.Frame.FrameHeight.load() * state_.Frame.FrameStride.load() * 3) >> 1);
    while (!StopRequested()) {
      if (state_.Channel.hEventStartProc.Wait(kernel::kWaitForever) !=
          kernel::WaitResult::Signaled) {
        waitFailed_.LogA("Server: WaitForSingleObject failed.\n");
        // A wait that fails fails again at once: pause rather than spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      // Woken by the stop: the DMFT's record is left alone, and the completion releases a
      // DMFT that may be waiting.
      const bool handedOver = !StopRequested() && Answer();
      state_.Channel.hEventCompleteProc.Set();
      // The processing thread starts on a frame handed over only once the DMFT has its
      // answer: on a machine with few cores the transform would otherwise compete with
      // the answer's copies for the memory bus and with the DMFT's wake-up for a core.
      if (handedOver) state_.Channel.hLocalEventStartProc.Set();
    }
    service_.LogServiceInformation(L"LumoraHostService ServiceWorkerEffectsThread exists.");
    service_.SignalWorkerExited();
  }

 private:
  bool StopRequested() const { return stopRequested_.load() != 0; }

  // Whether a frame was handed over to the processing thread.
  bool Answer() {
    DMFTSharedData* record = state_.Channel.pDMFTSharedData.load();
    const channel::FrameGeometry geometry{record->dwWidth, record->dwHeight, record->dwStride,
                                          record->dwMediaFormat};
    const uint32_t command = record->dwCmd;
    // Each word is read whole and nothing is ordered by them (a frame travels with its own
    // geometry): plain stores, with no fence on the request's path.
    constexpr auto kPlain = std::memory_order_relaxed;
    state_.Frame.FrameWidth.store(geometry.width, kPlain);
    state_.Frame.FrameHeight.store(geometry.height, kPlain);
    state_.Frame.FrameStride.store(geometry.stride, kPlain);
    state_.Frame.FrameMediaFormat.store(geometry.mediaFormat, kPlain);
    uint32_t frameSize = 0;
    const bool fits = sizeRule_.Apply(geometry, frameSize);
    if (fits) state_.Frame.FrameSize.store(frameSize, kPlain);

    WorkerCounters& counts = state_.Counters.worker;
    Bump(counts.requests);
    state_.Changes.NoteRequest();
    bool handedOver = false;
    switch (command) {
      case CMD_SETUP:
        // Each CMD_SETUP opens a period of its own, so that the processing thread ends it
        // only with a frame handed over in it: a frame of the stream before, finished
        // after this, must not end it.
        setupPeriod_ = setupPeriod_ == INT32_MAX ? 1 : setupPeriod_ + 1;
        state_.Frame.isSetupInProgress.store(setupPeriod_);
        setupCommand_.LogA(
            "%s, case CMD_SETUP: FrameMediaFormat=%d, ww=%d, hh=%d, stride=%d, "
            "isKoSDKSetupDone=%d\n",
            kWorkerName, static_cast<int>(geometry.mediaFormat), static_cast<int>(geometry.width),
            static_cast<int>(geometry.height), static_cast<int>(geometry.stride),
            state_.isKoSDKSetupDone.load());
        break;
      case CMD_INIT:
        initCommand_.LogA("Server: pDMFTSharedData->dwCmd=CMD_INIT.\n");
        break;
      case CMD_PROCESS:
        // A frame beyond the buffers is answered untouched (the size rule reported it).
        if (fits) {
          handedOver = AnswerFrame(*record, geometry, frameSize);
        } else {
          Bump(counts.refused);
        }
        break;
      default:
        unknownCommand_.LogA("Server: Unknown cmd type, pDMFTSharedData->dwCmd=%d.\n",
                             static_cast<int>(command));
        break;
    }
    return handedOver;
  }

  bool AnswerFrame(DMFTSharedData& record, const channel::FrameGeometry& geometry,
                   uint32_t frameSize) {
    // A format the engine does not know is answered with its own input and never sent to
    // the SDK (the size rule has reported it).
    WorkerCounters& counts = state_.Counters.worker;
    if (geometry.mediaFormat != DMFT_FORMAT_NV12 && geometry.mediaFormat != DMFT_FORMAT_YUY2) {
      Bump(counts.refused);
      return false;
    }

    uint32_t selection = state_.NewKoSDKEffectEnum.load();
    // A run is started for a change of selection, or to bring up an SDK that is not ready
    // (lost, or a bring-up failed) when no run is doing so: the run finds which.
    const engine::SdkHealth& health = state_.Sdk.health;
    const bool recovery = !health.Ready();
    if ((selection != state_.KoSDKEffectEnum.load() || recovery) &&
        state_.isKoSDKSetupDone.load() == 1) {
      state_.isKoSDKSetupDone.store(0);
      uint32_t error = 0;
      const SetupStarter::Outcome started = setup_.Start(error);
      if (started == SetupStarter::Outcome::Failed) {
        setupNotStarted_.LogA(
            "%s, CreateThread of Setup_KOSDK_Effect_ThreadFunction failed with %d\n", kWorkerName,
            static_cast<int>(error));
      }
      // Without a run nobody would set the flag again and the answers would stay frozen:
      // it goes back, and the next frame tries again (a refusal because the stop has
      // begun is no failure: the worker is about to leave; nor is a last run's thread
      // still on its way out, which the worker never waits for).
      selection = state_.NewKoSDKEffectEnum.load();
      if (started == SetupStarter::Outcome::Started) {
        if (!recovery) Bump(counts.setups);
      } else {
        state_.isKoSDKSetupDone.store(1);
        // The SDK stays set up for the selection in force: with no effect in force it
        // would only copy the frames, so none is handed over until a run sets one up.
        if (state_.KoSDKEffectEnum.load() == 0) selection = 0;
      }
    }

    bool handedNow = false;
    bool answeredWithResult = false;
    // While the SDK is lost or being brought up again every request keeps its own input,
    // and no frame goes to the SDK.
    const bool sdkReady = health.Ready();
    if (sdkReady && state_.isKoSDKSetupDone.load() == 0) {
      if (selection != 0 && state_.Frame.isSetupInProgress.load() == 0)
        answeredWithResult = CopyNewestResult(record, geometry, frameSize);
    } else if (sdkReady && selection != 0) {
      // Only a signalled poll means that the processing thread is idle; the poll takes the
      // idle token.
      const bool idle =
          state_.Channel.hLocalEventCompleteProc.Wait(0) == kernel::WaitResult::Signaled;
      if (idle && Empty(record)) {
        emptyInput_.LogA("Server: ==> An empty input frame, skip it...\n");
        state_.Channel.hLocalEventCompleteProc.Set();
      } else if (idle) {
        const uint32_t input = state_.Path.nextInput.load();
        std::memcpy(state_.InputBuffer(input), record.frameData, frameSize);
        handed_ = HandedFrame{geometry, frameSize, input, state_.Frame.isSetupInProgress.load()};
        state_.Path.handed = handed_;
        state_.Path.handedOver.store(state_.Path.handedOver.load(std::memory_order_relaxed) + 1,
                                     std::memory_order_relaxed);
        handedNow = true;
      }
      if (state_.Frame.isSetupInProgress.load() == 0)
        answeredWithResult = CopyNewestResult(record, geometry, frameSize);
    }
    if (!answeredWithResult) Bump(counts.passedThrough);

    if (Empty(record)) {
      emptyAnswer_.LogA("%s ==> An empty frame returning! Copy original input frame...\n",
                        kWorkerName);
      // The frame last handed over, only when it has this request's geometry.
      if (handed_.frameSize == frameSize && handed_.geometry == geometry) {
        std::memcpy(record.frameData, state_.InputBuffer(handed_.input), frameSize);
      }
    }
    return handedNow;
  }

  // The newest finished result, when it is one of this request's geometry; otherwise the
  // request keeps its own input. True when a result was copied.
  bool CopyNewestResult(DMFTSharedData& record, const channel::FrameGeometry& geometry,
                        uint32_t frameSize) {
    const ResultSlot& newest = state_.Path.results.Newest();
    // A result of an SDK that has been replaced since is no answer any more.
    if (!newest.tag.valid || !(newest.tag.geometry == geometry) ||
        newest.tag.frameSize != frameSize ||
        newest.tag.sdkGeneration != state_.Sdk.health.Generation()) {
      return false;
    }
    std::memcpy(record.frameData, newest.bytes.data(), frameSize);
    return true;
  }

  WorkerService& service_;
  HostState& state_;
  SetupStarter& setup_;
  const std::atomic<int32_t>& stopRequested_;
  channel::FrameSizeRule sizeRule_;
  // The frame last handed over; the worker is the only writer of the input buffers.
  HandedFrame handed_{};
  int32_t setupPeriod_ = 0;  // the number of the last CMD_SETUP's period
  // A peer may send any command on every request: each kind's message is a repeating one.
  diagnostics::RepeatedMessage waitFailed_;
  diagnostics::RepeatedMessage setupCommand_;
  diagnostics::RepeatedMessage initCommand_;
  diagnostics::RepeatedMessage unknownCommand_;
  diagnostics::RepeatedMessage emptyInput_;
  diagnostics::RepeatedMessage emptyAnswer_;
  diagnostics::RepeatedMessage setupNotStarted_;
};

}  // namespace

void ServiceWorkerEffectsThread(WorkerService& service, HostState& state, SetupStarter& setup,
                                const std::atomic<int32_t>& stopRequested,
                                diagnostics::MillisecondClock clock) {
  Worker(service, state, setup, stopRequested, clock).Run();
}

bool WorkerThread::Start(WorkerService& service, HostState& state, SetupStarter& setup,
                         uint32_t& error) {
  return thread_.Start(
      [this, &service, &state, &setup] {
        const diagnostics::RoutedMessages routed(messages_);
        try {
          ServiceWorkerEffectsThread(service, state, setup, stopRequested_, clock_);
        } catch (...) {
          LogMessageA("ServiceWorkerEffectsThread: an exception ended the worker.\n");
          service.SignalWorkerExited();
        }
      },
      error);
}

}  // namespace frames
