// The effects engine's share of a service host's state, over the channel's: the SDK's
// objects, the effect configuration and selection words, the memory of the accepted
// configurations, the set-up's done mark, the transform, and the clock and dump writer
// they use. One per host; the entry point owns it and hands it to every thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "channel/frame_state.h"
#include "engine/bringup/recovery_timer.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/config/effect_parameters.h"
#include "engine/setup/configured_memory.h"
#include "engine/state_changes.h"
#include "engine/transform/frame_dumps.h"
#include "engine/transform/frame_transform.h"
#include "os/event.h"
#include "os/media_clock.h"

namespace engine {

// What the engine asks of the system; tests hand in their own. A null factory is the SDK's
// own, which the service puts in before its first bring-up; a null timer the system's.
struct EngineServices {
  MediaClock& clock;
  FrameDumps& dumps;
  TransformSettings transform{};
  RendererFactory* factory = nullptr;
  RecoveryTimer* recoveryTimer = nullptr;
};

struct EngineState : channel::ChannelState, config::EffectConfiguration {
  explicit EngineState(const EngineServices& services)
      : clock(services.clock),
        dumps(services.dumps),
        factory(services.factory),
        recoveryTimer(services.recoveryTimer != nullptr ? *services.recoveryTimer
                                                        : systemRecoveryTimer_),
        Transformer(Sdk, dumps, services.transform) {
    Sdk.health.NotifyChangesTo(&Changes);
  }
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  MediaClock& clock;
  FrameDumps& dumps;
  // Where the SDK's interface comes from, and how a recovery of it waits between tries.
  RendererFactory* factory;

 private:
  SystemRecoveryTimer systemRecoveryTimer_;

 public:
  RecoveryTimer& recoveryTimer;
  // Set by the service's stop: a recovery that waits for its next try ends at once.
  kernel::Event recoveryWake = kernel::Event::CreateUnnamed(kernel::EventReset::Manual);
  // What tells the live state's publisher that something it shows has changed.
  StateChanges Changes;
  SdkObjects Sdk;
  ConfiguredMemory SdkConfiguredMemory;
  // 1 while no set-up thread runs; 0 from the host's start until the first run ends, and
  // while a run is under way. The frame worker clears it before it starts a run.
  // Read by the worker on every request: on a line of its own.
  alignas(64) std::atomic<int32_t> isKoSDKSetupDone{0};
  FrameTransformer Transformer;
};

}  // namespace engine
