// The effects service's start and stop.
#include "service/effects_service.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>

#include "diagnostics/event_log.h"
#include "diagnostics/log_message.h"
#include "engine/bringup/recovery_timer.h"
#include "engine/bringup/sdk_bringup.h"
#include "engine/setup/effect_setups.h"
#include "engine/setup/setup_thread.h"
#include "os/last_error.h"
#include "os/system_error.h"

namespace {

constexpr char kCacheFolderTail[] = "\\Norvane\\kelpiehome";

// The first failed event's reason, 0 when both exist.
uint32_t MissingEvent(const kernel::Event& first, const kernel::Event& second) {
  if (!first) return first.Error();
  if (!second) return second.Error();
  return 0;
}

}  // namespace

CSampleService::CSampleService(const wchar_t* serviceName, frames::HostState& state,
                               service::HostSystem& system, engine::SelectionWatcher& watcher,
                               std::chrono::milliseconds stopBound,
                               std::chrono::milliseconds shutdownBound,
                               const std::string& liveStateName)
    : CServiceBase(serviceName, true, true, false),
      m_workerExitedEvent(kernel::Event::CreateUnnamed(kernel::EventReset::Manual)),
      state_(state),
      system_(system),
      watcher_(watcher),
      stopBound_(stopBound),
      shutdownBound_(shutdownBound),
      live_(liveStateName),
      setup_(state, Setup_KOSDK_Effect_ThreadFunction) {
  if (!m_workerExitedEvent) throw service::SystemFailure(m_workerExitedEvent.Error());
}

CSampleService::~CSampleService() = default;

void CSampleService::LogServiceInformation(const wchar_t* text) {
  LogServiceEvent(text, diagnostics::kEventInformation);
}

void CSampleService::OnStart(uint32_t, wchar_t**) {
  LogMessageW(L"LumoraSvc OnStart with isKoSDKSupportInitialized=%d\n",
              state_.Sdk.isKoSDKSupportInitialized.load());

  kernel::Event marker = channel::CreateOneInstanceMarker();
  if (!marker || marker.AlreadyExisted()) {
    const uint32_t code = marker ? kernel::kErrorAlreadyExists : marker.Error();
    if (!marker) {
      LogMessageA("Lumora: CreateEvent ServiceOneInstance_Mutex failed (%d), Exiting...\n",
                  static_cast<int>(code));
    } else {
      marker = kernel::Event();
      LogMessageA("Lumora: It's already running. Exiting...\n");
    }
    LogServiceInformation(L"LumoraSvc should be running with only one instance!");
    EndStartEarly(code);
  }
  state_.Channel.hServiceOneInstance = std::move(marker);

  SetWorkingFolder();
  SetCacheFolder();
  BringUpSdk();

  if (!system_.FolderExists(state_.Sdk.CacheFolderPath)) {
    LogMessageA("Cache path doesn't exist. Creating cache files...\n");
    Setup_KOSDK_Effect_Segmentation(state_, 1);
    Setup_KOSDK_Effect_Autoframe(state_, 1);
    Setup_KOSDK_Effect_FaceBeauty(state_, 1);
  } else {
    LogMessageA("Cache path exists. Skipping create cache files.\n");
  }
  Setup_KOSDK_Effect_Segmentation(state_, 0);
  Setup_KOSDK_Effect_Autoframe(state_, 0);
  Setup_KOSDK_Effect_FaceBeauty(state_, 0);
  Setup_KOSDK_Effect_LightingAdjustment(state_);
  system_.ReadConfiguration(state_);
  PublishLiveState();

  uint32_t error = 0;
  if (!channel::CreateSharedMemory(state_.Channel, channel::SleepMilliseconds, &error)) {
    EndStartEarly(error);
  }
  // Without both events the worker's waits would fail on every turn.
  if (const uint32_t missing =
          MissingEvent(state_.Channel.hEventStartProc, state_.Channel.hEventCompleteProc)) {
    EndStartEarly(missing);
  }

  state_.KoSDKEffectEnum.store(0);
  // No worker runs yet: the start counts its own set-up in the worker's count.
  frames::Bump(state_.Counters.worker.setups);
  setup_.RunHere();

  if (!watcher_.Start(state_, error)) {
    LogMessageW(L"%ls, CreateThread of MonitorRegistryKey failed with %d.", L"OnStart",
                static_cast<int>(error));
  }
  LogServiceInformation(L"Lumora thread is monitoring registry change...");

  if (const uint32_t missing = channel::CreateLocalEvents(state_.Channel)) {
    EndStartEarly(missing);
  }

  // Without the writer's thread the frame threads write their own messages, as any other
  // thread does.
  const bool writing = messages_.Start(error);
  processing_.RouteMessagesTo(writing ? &messages_ : nullptr);
  worker_.RouteMessagesTo(writing ? &messages_ : nullptr);
  if (!writing) {
    LogMessageA("%s, CreateThread of the frame threads' message writer failed with %d.", "OnStart",
                static_cast<int>(error));
  }
  if (!processing_.Start(state_, error)) {
    LogMessageA("%s, CreateThread of LocalProcessEffectFunction failed with %d.", "OnStart",
                static_cast<int>(error));
  }
  // An SDK that did not come up is tried again on the set-up thread, on its schedule,
  // whether a DMFT comes or not; the worker starts no other run while this one goes on.
  if (!state_.Sdk.health.Ready()) {
    state_.isKoSDKSetupDone.store(0);
    if (setup_.Start(error) != frames::SetupStarter::Outcome::Started) {
      // The worker starts the recovery with its first request instead.
      state_.isKoSDKSetupDone.store(1);
      LogMessageA("%s, CreateThread of Setup_KOSDK_Effect_ThreadFunction failed with %d.",
                  "OnStart", static_cast<int>(error));
    }
  }
  if (!worker_.Start(*this, state_, setup_, error)) EndStartEarly(error);
  live_.SetPhase(LUMORA_SERVICE_RUNNING);
}

void CSampleService::BringUpSdk() {
  if (state_.factory == nullptr) state_.factory = &engine::SdkRendererFactory();
  engine::SdkHealth& health = state_.Sdk.health;
  health.MarkRecovering();
  if (InitKoSDKSupportThreadFunction(state_.Sdk, state_.clock, *state_.factory) == 0) {
    health.MarkReady(*state_.Sdk.chosenDevice);
    return;
  }
  const uint64_t now = state_.recoveryTimer.NowMs();
  const uint64_t delay = engine::RetryDelayMs(1);
  health.MarkNotReady(state_.Sdk.bringupFailure, state_.Sdk.bringupStatus, now, now + delay);
  LogMessageA("%s, KoSDK is not ready: %s failed with %d; the next try is in %u s.\n", "OnStart",
              engine::SdkFailureWords(state_.Sdk.bringupFailure), state_.Sdk.bringupStatus,
              static_cast<unsigned>(delay / 1000));
}

void CSampleService::PublishLiveState() {
  const uint32_t error = live_.Start(state_, LUMORA_SERVICE_STARTING);
  if (error == 0) return;
  const std::wstring name(live_.Name().begin(), live_.Name().end());
  wchar_t text[200];
  if (error == kernel::kErrorAlreadyExists) {
    std::swprintf(text, std::size(text),
                  L"LumoraSvc publishes no live state: %ls exists already, made by another "
                  L"process.",
                  name.c_str());
  } else {
    std::swprintf(text, std::size(text),
                  L"LumoraSvc publishes no live state: %ls could not be created (error %u).",
                  name.c_str(), error);
  }
  LogServiceInformation(text);
}

void CSampleService::SetWorkingFolder() {
  uint32_t error = 0;
  if (system_.ExecutableFolder(workingFolder_, error))
    error = system_.SetCurrentFolder(workingFolder_);
  if (error != 0) LogMessageW(L"SetCurrentDirectory failed (%d)\n", static_cast<int>(error));
  LogMessageA("SetCurrentDirectory: %s\n", workingFolder_);
}

void CSampleService::SetCacheFolder() {
  char* const path = state_.Sdk.CacheFolderPath;
  path[0] = '\0';
  char folder[service::kFolderChars];
  if (!system_.LocalApplicationDataFolder(folder)) return;
  // A cut path would name another folder: without room for the whole path the SDK gets
  // no cache folder, as when there is none.
  if (std::strlen(folder) + std::strlen(kCacheFolderTail) >= sizeof state_.Sdk.CacheFolderPath) {
    LogMessageA("Cache folder %s%s is too long; the SDK runs without a cache folder.\n", folder,
                kCacheFolderTail);
    return;
  }
  std::snprintf(path, sizeof state_.Sdk.CacheFolderPath, "%s%s", folder, kCacheFolderTail);
  LogMessageA("Set Cache Folder: %s\n", path);
}

void CSampleService::EndStartEarly(uint32_t code) {
  // A thread that did not end has been named; the start fails with its own cause.
  StopEverything("OnStart", stopBound_);
  throw service::SystemFailure(code);
}

void CSampleService::OnStop() {
  LogServiceInformation(L"LumoraSvc in OnStop");
  if (const uint32_t code = StopEverything("OnStop", stopBound_)) {
    throw service::SystemFailure(code);
  }
}

void CSampleService::OnShutdown() {
  LogServiceInformation(L"LumoraSvc in OnShutdown");
  if (const uint32_t code = StopEverything("OnShutdown", shutdownBound_)) {
    throw service::SystemFailure(code);
  }
}

uint32_t CSampleService::StopEverything(const char* phase, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  // Every thread's stop signal first: a set-up run must not mark the record ready once it
  // has been marked not ready here, and no thread woken from here on starts new work.
  live_.SetPhase(LUMORA_SERVICE_STOPPING);
  setup_.RequestStop();
  processing_.RequestStop();
  watcher_.RequestStop();
  if (DMFTSharedData* record = state_.Channel.pDMFTSharedData.load()) {
    std::atomic_ref<uint32_t>(record->dwServerStatus).store(0);
  }
  worker_.RequestStop();
  // The worker wakes on the start event and, after its last write into the record,
  // releases a DMFT that waits; the completion event is left to it. The LOCAL completion
  // event is left alone: it is the processing thread's idle token, which nobody waits
  // for, and set here while a transform runs it would let the worker write the frame the
  // SDK is reading.
  state_.Channel.hEventStartProc.Set();
  state_.Channel.hLocalEventStartProc.Set();
  watcher_.Wake();

  uint32_t error = 0;
  if (!AwaitThreads(phase, bound, deadline, error)) {
    threadsLeftRunning_.store(true);
    return error;
  }
  threadsLeftRunning_.store(false);
  // The frame threads have ended: what they said is written now, before the stop ends,
  // within what is left of the bound (a shutdown's is short, and the event log may be slow
  // to take the messages).
  messages_.Stop(std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now()),
                          std::chrono::milliseconds(0)));
  state_.Channel.hServiceOneInstance = kernel::Event();
  TeardownKoSDKSupport(state_.Sdk);
  channel::CloseChannel(state_.Channel);
  live_.Stop();
  return 0;
}

bool CSampleService::AwaitThreads(const char* phase, std::chrono::milliseconds bound,
                                  std::chrono::steady_clock::time_point deadline, uint32_t& error) {
  using Clock = std::chrono::steady_clock;
  const auto left = [deadline] {
    return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds(0));
  };
  bool allEnded = true;
  const auto report = [&](const char* name, bool ended) {
    if (ended) return;
    allEnded = false;
    LogMessageA(
        "LumoraSvc %s, %s has not ended within %d ms: the one-instance marker, the effects SDK "
        "and the channel stay open.\n",
        phase, name, static_cast<int>(bound.count()));
  };

  bool workerEnded = true;
  if (worker_.Started()) {
    switch (m_workerExitedEvent.Wait(static_cast<uint32_t>(left().count()))) {
      case kernel::WaitResult::Failed:
        error = static_cast<uint32_t>(engine::LastSystemError());
        return false;
      case kernel::WaitResult::TimedOut:
        workerEnded = false;
        break;
      case kernel::WaitResult::Signaled:
        workerEnded = worker_.WaitFor(left());
        break;
    }
  }
  report("ServiceWorkerEffectsThread", workerEnded);
  // A request that a DMFT sent once the worker had left (it read the record as ready just
  // before the stop) would wait for ever: it is answered, untouched, here.
  if (workerEnded && state_.Channel.hEventStartProc.Wait(0) == kernel::WaitResult::Signaled) {
    state_.Channel.hEventCompleteProc.Set();
  }
  report("LocalProcessEffectFunction", processing_.WaitFor(left()));
  report("MonitorRegistryKey", watcher_.WaitFor(left()));
  report("Setup_KOSDK_Effect_ThreadFunction", setup_.StopAndWait(left()));
  if (!allEnded) error = service::kErrorTimeout;
  return allEnded;
}
