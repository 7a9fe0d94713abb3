// The effect set-up thread's steps.
#include "engine/setup/setup_thread.h"

#include "channel/frame_channel.h"
#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "engine/config/effect_parameters.h"
#include "engine/setup/effect_setups.h"
#include "engine/setup/selection_plan.h"
#include "os/media_clock.h"

std::atomic<int32_t> isKoSDKSetupDone{0};

namespace {

constexpr char kThread[] = "Setup_KOSDK_Effect_ThreadFunction";

// dwServerStatus is also written by the service's stop, which first raises
// isServiceStopping and then writes 0. Checking the flag again after writing 1 means the
// stop's 0 stands whichever write lands last.
void MarkServerReady() {
  DMFTSharedData* record = channel::Channel.pDMFTSharedData.load();
  if (record == nullptr || channel::Frame.isServiceStopping.load() != 0) return;
  static_assert(alignof(DMFTSharedData) >= std::atomic_ref<uint32_t>::required_alignment);
  const std::atomic_ref<uint32_t> serverStatus(record->dwServerStatus);
  serverStatus.store(1);
  if (channel::Frame.isServiceStopping.load() != 0) {
    serverStatus.store(0);
    return;
  }
  LogMessageA("%s, ServerStatus=%d\n", kThread, 1);
}

void CarryOut(const engine::SelectionPlan& plan) {
  if (plan.bgModeSliderValue) EffectParameters.bgModeSliderValue = *plan.bgModeSliderValue;
  if (plan.bgBlurStrength) EffectParameters.bgBlurStrength = *plan.bgBlurStrength;
  if (plan.bgEffectSliderValue) EffectParameters.bgEffectSliderValue = *plan.bgEffectSliderValue;
  if (plan.segmentation) Setup_KOSDK_Effect_Segmentation(*plan.segmentation);
  if (plan.autoframe) Setup_KOSDK_Effect_Autoframe(*plan.autoframe);
  if (plan.faceBeautyLevel) SetFaceBeautyStrength(*plan.faceBeautyLevel);
  if (plan.faceBeauty) Setup_KOSDK_Effect_FaceBeauty(*plan.faceBeauty);
  if (plan.lightingNotice) {
    LogMessageA("%s, LightingAdjustment feature is not added. Not supposed to see this.\n",
                kThread);
  }
}

}  // namespace

unsigned long Setup_KOSDK_Effect_ThreadFunction(void*) noexcept {
  // Timed from this run's own start: other threads time their own steps.
  const int64_t start = engine::CurrentMediaClock().Now();
  isKoSDKSetupDone.store(0);
  MarkServerReady();

  const uint32_t newSelection = NewKoSDKEffectEnum.load();
  const uint32_t oldSelection = KoSDKEffectEnum.load();
  LogMessageA("%s, >>>>>>> KoSDKEffectEnum changed. Old=0x%08x, New=0x%08x, Diff=0x%08x\n", kThread,
              oldSelection, newSelection, oldSelection ^ newSelection);
  CarryOut(engine::PlanSelectionChange(oldSelection, newSelection, EffectParameters));

  KoSDKEffectEnum.store(newSelection);
  LogMessageA(
      "%s, KoSDK setup new effect in %d ms.\n", kThread,
      static_cast<int>(engine::ElapsedMilliseconds(start, engine::CurrentMediaClock().Now())));
  isKoSDKSetupDone.store(1);
  return 0;
}
