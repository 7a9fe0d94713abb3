// The effect set-up thread's steps.
#include "engine/setup/setup_thread.h"

#include "diagnostics/log_message.h"
#include "engine/engine_state.h"
#include "engine/setup/effect_setups.h"
#include "engine/setup/idle_token_hold.h"
#include "engine/setup/sdk_recovery.h"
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

}  // namespace

unsigned long Setup_KOSDK_Effect_ThreadFunction(void* parameter) noexcept {
  const engine::SetupRun& run = *static_cast<const engine::SetupRun*>(parameter);
  engine::EngineState& state = run.state;
  // Timed from this run's own start: other threads time their own steps.
  const int64_t start = state.clock.Now();
  state.isKoSDKSetupDone.store(0);
  MarkServerReady(run);

  const auto done = [&state] {
    state.isKoSDKSetupDone.store(1);
    state.Changes.Notify();
    return 0;
  };
  const auto recover = [&] {
    engine::RecoverSdk(run);
    return done();
  };
  if (!run.onServiceStart && !state.Sdk.health.Ready()) return recover();
  {
    // The SDK is reconfigured only between transforms.
    using Outcome = engine::IdleTokenHold::Outcome;
    const engine::IdleTokenHold hold(state.Channel.hLocalEventCompleteProc, run.stopRequested,
                                     run.transformWaitBound);
    if (hold.Result() == Outcome::StopRequested) {
      LogMessageA("%s, the service stops: the new selection is not set up.\n", kThread);
      return done();
    }
    if (hold.Result() == Outcome::TimedOut) {
      // A frame the SDK keeps: the SDK is never configured beside it.
      state.Sdk.health.MarkLost(engine::SdkFailure::FrameKept, 1, state.recoveryTimer.NowMs());
      LogMessageA("%s, the frame transform has not ended within %d ms: KoSDK is taken as lost.\n",
                  kThread, static_cast<int>(run.transformWaitBound.count()));
    }
    // The transform that ended last may have found the SDK lost: then it is not set up.
    if (run.onServiceStart || state.Sdk.health.Ready()) {
      const uint32_t newSelection = state.NewKoSDKEffectEnum.load();
      const uint32_t oldSelection = state.KoSDKEffectEnum.load();
      LogMessageA("%s, >>>>>>> KoSDKEffectEnum changed. Old=0x%08x, New=0x%08x, Diff=0x%08x\n",
                  kThread, oldSelection, newSelection, oldSelection ^ newSelection);
      CarryOutSelectionChange(state, oldSelection, newSelection);
      state.KoSDKEffectEnum.store(newSelection);
    }
  }
  if (!run.onServiceStart && !state.Sdk.health.Ready()) return recover();
  LogMessageA("%s, KoSDK setup new effect in %d ms.\n", kThread,
              static_cast<int>(engine::ElapsedMilliseconds(start, state.clock.Now())));
  return done();
}
