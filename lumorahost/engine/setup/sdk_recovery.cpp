// The recovery of the SDK.
#include "engine/setup/sdk_recovery.h"

#include "diagnostics/log_message.h"
#include "engine/bringup/recovery_timer.h"
#include "engine/bringup/sdk_bringup.h"
#include "engine/engine_state.h"
#include "engine/setup/effect_setups.h"
#include "engine/setup/idle_token_hold.h"
#include "engine/setup/setup_thread.h"

namespace engine {

namespace {

constexpr char kRecovery[] = "RecoverKoSDK";

uint32_t Seconds(uint64_t milliseconds) { return static_cast<uint32_t>(milliseconds / 1000); }

}  // namespace

void SetUpSelectionFromScratch(const SetupRun& run) {
  EngineState& state = run.state;
  Setup_KOSDK_Effect_Segmentation(state, 0);
  Setup_KOSDK_Effect_Autoframe(state, 0);
  Setup_KOSDK_Effect_FaceBeauty(state, 0);
  Setup_KOSDK_Effect_LightingAdjustment(state);
  const uint32_t selection = state.NewKoSDKEffectEnum.load();
  LogMessageA("%s, KoSDK is set up from scratch for KoSDKEffectEnum=0x%08x.\n", kRecovery,
              selection);
  ::CarryOutSelectionChange(state, 0, selection);
  state.KoSDKEffectEnum.store(selection);
}

void RecoverSdk(const SetupRun& run) {
  EngineState& state = run.state;
  SdkHealth& health = state.Sdk.health;
  RecoveryTimer& timer = state.recoveryTimer;
  // A lost SDK is tried again at once; after a failed bring-up the schedule holds.
  bool waitFirst = !health.RecoveryWanted();
  bool report = true;  // the first try of this run says what the bring-up does
  SdkFailure saidFailure = SdkFailure::None;
  int32_t saidStatus = 0;
  for (;;) {
    if (waitFirst) {
      const uint64_t next = health.Report().nextTryMs;
      const uint64_t now = timer.NowMs();
      if (next > now && !timer.Wait(next - now, run.stopRequested, state.recoveryWake)) return;
    }
    waitFirst = true;
    if (run.stopRequested.load() != 0) return;
    health.MarkRecovering();
    {
      // No frame may be in the SDK while it is torn down and brought up.
      const IdleTokenHold hold(state.Channel.hLocalEventCompleteProc, run.stopRequested,
                               std::nullopt);
      if (hold.Result() == IdleTokenHold::Outcome::StopRequested) return;
      if (hold.Result() == IdleTokenHold::Outcome::TimedOut) {
        LogMessageA(
            "%s, the processing thread's idle signal cannot be waited for: KoSDK stays "
            "down.\n",
            kRecovery);
        return;
      }
      ForgetKoSDK(state.Sdk);
      state.Transformer.ForgetSdk();
      if (state.factory != nullptr &&
          InitKoSDKSupportThreadFunction(state.Sdk, state.clock, *state.factory, report) == 0) {
        SetUpSelectionFromScratch(run);
        const SdkHealthReport before = health.Report();
        health.MarkReady(*state.Sdk.chosenDevice);
        LogMessageA("%s, KoSDK is ready again after %u s and %u tries.\n", kRecovery,
                    Seconds(timer.NowMs() - before.notReadySinceMs), before.tries);
        return;
      }
      ForgetKoSDK(state.Sdk);
    }
    const SdkFailure failure =
        state.factory != nullptr ? state.Sdk.bringupFailure : SdkFailure::CreateRenderer;
    const int32_t status = state.Sdk.bringupStatus;
    const uint64_t now = timer.NowMs();
    const uint64_t delay = RetryDelayMs(health.Report().tries);
    health.MarkNotReady(failure, status, now, now + delay);
    // Said when it is news: the first failure of this run, or another failure than the last.
    if (report || failure != saidFailure || status != saidStatus) {
      LogMessageA("%s, KoSDK is not ready: %s failed with %d; the next try is in %u s.\n",
                  kRecovery, SdkFailureWords(failure), status, Seconds(delay));
      saidFailure = failure;
      saidStatus = status;
    }
    report = false;
  }
}

}  // namespace engine
