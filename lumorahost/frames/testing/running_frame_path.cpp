// The frame path running whole, for tests and benchmarks.
#include "frames/testing/running_frame_path.h"

#include <cstdio>

#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "engine/bringup/sdk_bringup.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/config/effect_parameters.h"
#include "engine/setup/setup_thread.h"
#include "frames/frame_path.h"
#include "frames/testing/host_state.h"

namespace frames::testing {

RunningFramePath::RunningFramePath(uint32_t selection) : setup_(Setup_KOSDK_Effect_ThreadFunction) {
  DiagnosticMode.store(2);
  channel::ResetFrameState();
  config::ResetEffectConfiguration();
  Path.results.Reset();
  if (InitKoSDKSupportThreadFunction() != 0) return;
  std::snprintf(engine::Sdk.CacheFolderPath, sizeof engine::Sdk.CacheFolderPath, "C:\\cache");
  if (!channel::CreateSharedMemory(channel::Channel)) return;
  NewKoSDKEffectEnum.store(selection);
  KoSDKEffectEnum.store(0);
  Setup_KOSDK_Effect_ThreadFunction(nullptr);  // as the service's start does
  channel::CreateLocalEvents(channel::Channel);
  uint32_t error = 0;
  if (!processing_.Start(error) || !worker_.Start(service_, setup_, error)) return;
  record = channel::Channel.pDMFTSharedData.load();
  start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  running_ = record != nullptr && start && complete;
}

RunningFramePath::~RunningFramePath() {
  service_.stop = true;
  channel::Channel.hEventStartProc.Set();
  worker_.Join();
  setup_.StopAndWait();
  processing_.Stop();
  TeardownKoSDKSupport();
  ResetHostState();
}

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
