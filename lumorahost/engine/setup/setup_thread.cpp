// The effect set-up thread's steps.
#include "engine/setup/setup_thread.h"

#include "diagnostics/log_message.h"
#include "engine/engine_state.h"
#include "engine/setup/effect_setups.h"
#include "engine/setup/idle_token_hold.h"
#include "engine/setup/selection_plan.h"
#include "os/media_clock.h"

namespace {

// Carries one change of the effect selection through to the SDK. A run clears isKoSDKSetupDone,
// marks the frame record ready and waits for the idle token; then it compares the new selection
// word with the old one and hands the resulting plan to CarryOut. The parameters are written
// before the set-ups that read them, and the new word is recorded last. Both ways out set
// isKoSDKSetupDone, so a run ended by a stop also counts as done.
constexpr char kThread[] = "Setup_KOSDK_Effect_ThreadFunction";

// dwServerStatus is also written by the service's stop, which first raises the run's stop
// signal and then writes 0. Checking the signal again after writing 1 means the stop's 0
// stands whichever write lands last.
void MarkServerReady(const engine::SetupRun& run) {
  DMFTSharedData* record = run.state.Channel.pDMFTSharedData.load();
  if (record == nullptr || run.stopRequested.load() != 0) return;
  if (run.betweenStopCheckAndMark) run.betweenStopCheckAndMark();
  static_assert(alignof(DMFTSharedData) >= std::atomic_ref<uint32_t>::required_alignment);
  const std::atomic_ref<uint32_t> serverStatus(record->dwServerStatus);
  serverStatus.store(1);
  if (run.stopRequested.load() != 0) {
    serverStatus.store(0);
    return;
  }
  LogMessageA("%s, ServerStatus=%d\n", kThread, 1);
}

void CarryOut(engine::EngineState& state, const engine::SelectionPlan& plan) {
  config::EffectParameterSet& parameters = state.EffectParameters;
  // An empty optional leaves the parameter as it is. Going from 0x1 to 0x31 with the default
  // strengths gives bgBlurStrength 99 and bgEffectSliderValue 2, which must be in place before the
  // segmentation set-up reads them.
  if (plan.bgModeSliderValue) parameters.bgModeSliderValue = *plan.bgModeSliderValue;
  if (plan.bgBlurStrength) parameters.bgBlurStrength = *plan.bgBlurStrength;
  if (plan.bgEffectSliderValue) parameters.bgEffectSliderValue = *plan.bgEffectSliderValue;
  // What is tested is whether the plan holds a value, not the value: segmentation = 0 still runs
  // the set-up, which then sends a disabled configuration.
  if (plan.segmentation) Setup_KOSDK_Effect_Segmentation(state, *plan.segmentation);
  if (plan.autoframe) Setup_KOSDK_Effect_Autoframe(state, *plan.autoframe);
  // Must come before the face beauty set-up: it copies the level's values into
  // FaceBeautyCurrentSet, from which the entries sent to the SDK are built.
  if (plan.faceBeautyLevel) SetFaceBeautyStrength(state, *plan.faceBeautyLevel);
  if (plan.faceBeauty) Setup_KOSDK_Effect_FaceBeauty(state, *plan.faceBeauty);
  if (plan.lightingNotice) {
    LogMessageA("%s, LightingAdjustment feature is not added. Not supposed to see this.\n",
                kThread);
  }
}

}  // namespace

unsigned long Setup_KOSDK_Effect_ThreadFunction(void* parameter) noexcept {
  const engine::SetupRun& run = *static_cast<const engine::SetupRun*>(parameter);
  engine::EngineState& state = run.state;
  // Timed from this run's own start: other threads time their own steps.
  const int64_t start = state.clock.Now();
  state.isKoSDKSetupDone.store(0);
  MarkServerReady(run);

  {
    // The SDK is reconfigured only between transforms.
    using Outcome = engine::IdleTokenHold::Outcome;
    const engine::IdleTokenHold hold(state.Channel.hLocalEventCompleteProc, run.stopRequested,
                                     run.transformWaitBound);
    if (hold.Result() == Outcome::StopRequested) {
      LogMessageA("%s, the service stops: the new selection is not set up.\n", kThread);
      state.isKoSDKSetupDone.store(1);
      return 0;
    }
    if (hold.Result() == Outcome::TimedOut) {
      LogMessageA(
          "%s, the frame transform has not ended within %d ms: the set-up goes on beside "
          "it.\n",
          kThread, static_cast<int>(run.transformWaitBound.count()));
    }
    const uint32_t newSelection = state.NewKoSDKEffectEnum.load();
    const uint32_t oldSelection = state.KoSDKEffectEnum.load();
    LogMessageA("%s, >>>>>>> KoSDKEffectEnum changed. Old=0x%08x, New=0x%08x, Diff=0x%08x\n",
                kThread, oldSelection, newSelection, oldSelection ^ newSelection);
    CarryOut(state,
             engine::PlanSelectionChange(oldSelection, newSelection, state.EffectParameters));
    // Stores the reading planned for, not a fresh load. A selection that arrives during the
    // set-ups therefore still differs from KoSDKEffectEnum afterwards.
    state.KoSDKEffectEnum.store(newSelection);
  }
  LogMessageA("%s, KoSDK setup new effect in %d ms.\n", kThread,
              static_cast<int>(engine::ElapsedMilliseconds(start, state.clock.Now())));
  state.isKoSDKSetupDone.store(1);
  return 0;
}
