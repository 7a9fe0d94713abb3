// The frame worker.
#include "frames/frame_worker.h"

#include <chrono>
#include <cstring>

#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "engine/config/effect_parameters.h"
#include "engine/setup/setup_thread.h"
#include "frames/frame_path.h"

namespace frames {

namespace {

constexpr char kWorkerName[] = "KoSDKServerImageEffectsThread";

// A frame whose second, third and fourth bytes are zero counts as empty.
bool Empty(const DMFTSharedData& record) {
  return record.frameData[1] == 0 && record.frameData[2] == 0 && record.frameData[3] == 0;
}

class Worker {
 public:
  Worker(WorkerService& service, SetupLauncher& setup) : service_(service), setup_(setup) {}

  void Run() {
    service_.LogServiceInformation(L"LumoraHostService ServiceWorkerEffectsThread starts.");
    channel::Frame.FrameSize.store(
        (channel::Frame.FrameHeight.load() * channel::Frame.FrameStride.load() * 3) >> 1);
    while (!service_.StopRequested()) {
      if (channel::Channel.hEventStartProc.Wait(kernel::kWaitForever) !=
          kernel::WaitResult::Signaled) {
        waitFailed_.LogA("Server: WaitForSingleObject failed.\n");
        // A wait that fails fails again at once: pause rather than spin.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      // Woken by the stop: the DMFT's record is left alone, and the completion releases a
      // DMFT that may be waiting.
      const bool handedOver = !service_.StopRequested() && Answer();
      channel::Channel.hEventCompleteProc.Set();
      // The processing thread starts on a frame handed over only once the DMFT has its
      // answer: on a machine with few cores the transform would otherwise compete with
      // the answer's copies for the memory bus and with the DMFT's wake-up for a core.
      if (handedOver) channel::Channel.hLocalEventStartProc.Set();
    }
    service_.LogServiceInformation(L"LumoraHostService ServiceWorkerEffectsThread exists.");
    service_.SignalWorkerExited();
  }

 private:
  // Whether a frame was handed over to the processing thread.
  bool Answer() {
    DMFTSharedData* record = channel::Channel.pDMFTSharedData.load();
    const channel::FrameGeometry geometry{record->dwWidth, record->dwHeight, record->dwStride,
                                          record->dwMediaFormat};
    const uint32_t command = record->dwCmd;
    channel::Frame.FrameWidth.store(geometry.width);
    channel::Frame.FrameHeight.store(geometry.height);
    channel::Frame.FrameStride.store(geometry.stride);
    channel::Frame.FrameMediaFormat.store(geometry.mediaFormat);
    uint32_t frameSize = 0;
    const bool fits = sizeRule_.Apply(geometry, frameSize);
    if (fits) channel::Frame.FrameSize.store(frameSize);

    bool handedOver = false;
    switch (command) {
      case CMD_SETUP:
        channel::Frame.isSetupInProgress.store(1);
        LogMessageA(
            "%s, case CMD_SETUP: FrameMediaFormat=%d, ww=%d, hh=%d, stride=%d, "
            "isKoSDKSetupDone=%d\n",
            kWorkerName, static_cast<int>(geometry.mediaFormat), static_cast<int>(geometry.width),
            static_cast<int>(geometry.height), static_cast<int>(geometry.stride),
            isKoSDKSetupDone.load());
        break;
      case CMD_INIT:
        LogMessageA("Server: pDMFTSharedData->dwCmd=CMD_INIT.\n");
        break;
      case CMD_PROCESS:
        // A frame beyond the buffers is answered untouched (the size rule reported it).
        if (fits) handedOver = AnswerFrame(*record, geometry, frameSize);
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
    if (geometry.mediaFormat != DMFT_FORMAT_NV12 && geometry.mediaFormat != DMFT_FORMAT_YUY2)
      return false;

    uint32_t selection = NewKoSDKEffectEnum.load();
    if (selection != KoSDKEffectEnum.load() && isKoSDKSetupDone.load() == 1) {
      isKoSDKSetupDone.store(0);
      uint32_t error = 0;
      if (!setup_.Start(error)) {
        // Without a run nobody would set the flag again and the answers would stay
        // frozen: it goes back, and the next frame tries again.
        LogMessageA("%s, CreateThread of Setup_KOSDK_Effect_ThreadFunction failed with %d\n",
                    kWorkerName, static_cast<int>(error));
        isKoSDKSetupDone.store(1);
      }
      selection = NewKoSDKEffectEnum.load();
    }

    bool handedNow = false;
    if (isKoSDKSetupDone.load() == 0) {
      if (selection != 0 && channel::Frame.isSetupInProgress.load() == 0)
        CopyNewestResult(record, geometry, frameSize);
    } else if (selection != 0) {
      // Only a signalled poll means that the processing thread is idle; the poll takes the
      // idle token.
      const bool idle =
          channel::Channel.hLocalEventCompleteProc.Wait(0) == kernel::WaitResult::Signaled;
      if (idle && Empty(record)) {
        emptyInput_.LogA("Server: ==> An empty input frame, skip it...\n");
        channel::Channel.hLocalEventCompleteProc.Set();
      } else if (idle) {
        std::memcpy(channel::Buffers.InputFrameBuffer.data(), record.frameData, frameSize);
        handed_ = HandedFrame{geometry, frameSize};
        Path.handed = handed_;
        Path.handedOver.fetch_add(1, std::memory_order_relaxed);
        handedNow = true;
      }
      if (channel::Frame.isSetupInProgress.load() == 0)
        CopyNewestResult(record, geometry, frameSize);
    }

    if (Empty(record)) {
      emptyAnswer_.LogA("%s ==> An empty frame returning! Copy original input frame...\n",
                        kWorkerName);
      // The frame last handed over, only when it has this request's geometry.
      if (handed_.frameSize == frameSize && handed_.geometry == geometry) {
        std::memcpy(record.frameData, channel::Buffers.InputFrameBuffer.data(), frameSize);
      }
    }
    return handedNow;
  }

  // The newest finished result, when it is one of this request's geometry; otherwise the
  // request keeps its own input.
  static void CopyNewestResult(DMFTSharedData& record, const channel::FrameGeometry& geometry,
                               uint32_t frameSize) {
    const ResultSlot& newest = Path.results.Newest();
    if (newest.tag.valid && newest.tag.geometry == geometry && newest.tag.frameSize == frameSize) {
      std::memcpy(record.frameData, newest.bytes.data(), frameSize);
    }
  }

  WorkerService& service_;
  SetupLauncher& setup_;
  channel::FrameSizeRule sizeRule_;
  HandedFrame handed_{};  // what InputFrameBuffer holds; the worker is its only writer
  diagnostics::RepeatedMessage waitFailed_;
  diagnostics::RepeatedMessage unknownCommand_;
  diagnostics::RepeatedMessage emptyInput_;
  diagnostics::RepeatedMessage emptyAnswer_;
};

}  // namespace

void ServiceWorkerEffectsThread(WorkerService& service, SetupLauncher& setup) {
  Worker(service, setup).Run();
}

bool WorkerThread::Start(WorkerService& service, SetupLauncher& setup, uint32_t& error) {
  return thread_.Start(
      [&service, &setup] {
        try {
          ServiceWorkerEffectsThread(service, setup);
        } catch (...) {
          LogMessageA("ServiceWorkerEffectsThread: an exception ended the worker.\n");
          service.SignalWorkerExited();
        }
      },
      error);
}

}  // namespace frames
