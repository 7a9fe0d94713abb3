// The frame path running whole, for tests and benchmarks.
#include "frames/testing/running_frame_path.h"

#include <cstdio>

#include "engine/bringup/sdk_bringup.h"
#include "engine/transform/frame_dumps.h"
#include "os/media_clock.h"

namespace frames::testing {

RunningFramePath::RunningFramePath(uint32_t selection, const engine::TransformSettings& transform)
    : state_(std::make_unique<HostState>(engine::EngineServices{
          engine::SystemMediaClock(), engine::SystemFrameDumps(), transform})),
      setup_(*state_, Setup_KOSDK_Effect_ThreadFunction) {
  HostState& state = *state_;
  state.factory = &engine::SdkRendererFactory();
  if (InitKoSDKSupportThreadFunction(state.Sdk, state.clock, *state.factory) != 0) return;
  state.Sdk.health.MarkReady(*state.Sdk.chosenDevice);
  std::snprintf(state.Sdk.CacheFolderPath, sizeof state.Sdk.CacheFolderPath, "C:\\cache");
  if (!channel::CreateSharedMemory(state.Channel)) return;
  state.NewKoSDKEffectEnum.store(selection);
  state.KoSDKEffectEnum.store(0);
  setup_.RunHere();  // as the service's start does
  channel::CreateLocalEvents(state.Channel);
  uint32_t error = 0;
  if (!processing_.Start(state, error) || !worker_.Start(service_, state, setup_, error)) return;
  record = state.Channel.pDMFTSharedData.load();
  start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  running_ = record != nullptr && start && complete;
}

RunningFramePath::~RunningFramePath() {
  worker_.RequestStop();
  state_->Channel.hEventStartProc.Set();
  worker_.Join();
  setup_.RequestStop();
  setup_.StopAndWait();
  processing_.Stop();
  TeardownKoSDKSupport(state_->Sdk);
  channel::CloseChannel(state_->Channel);
}

// Needs Running() to be true: record stays null when the constructor returned early.
void RunningFramePath::Header(const channel::FrameGeometry& geometry, uint32_t command) {
  record->dwWidth = geometry.width;
  record->dwHeight = geometry.height;
  record->dwStride = geometry.stride;
  record->dwMediaFormat = geometry.mediaFormat;
  record->dwCmd = command;
}

bool RunningFramePath::Send(uint32_t timeoutMs) {
  start.Set();
  return complete.Wait(timeoutMs) == kernel::WaitResult::Signaled;
}

}  // namespace frames::testing
