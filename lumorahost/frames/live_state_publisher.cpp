// The live state publisher.
#include "frames/live_state_publisher.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "frames/live_state_access.h"
#include "os/system_error.h"

namespace frames {

namespace {
// The health and its failures are published as the engine numbers them.
using engine::SdkFailure;
using engine::SdkHealthState;
constexpr uint32_t Word(auto value) { return static_cast<uint32_t>(value); }
static_assert(Word(SdkHealthState::Ready) == LUMORA_SDK_READY);
static_assert(Word(SdkHealthState::NotReady) == LUMORA_SDK_NOT_READY);
static_assert(Word(SdkHealthState::Recovering) == LUMORA_SDK_RECOVERING);
static_assert(Word(SdkHealthState::Lost) == LUMORA_SDK_LOST);
static_assert(Word(SdkFailure::None) == LUMORA_SDK_FAILURE_NONE);
static_assert(Word(SdkFailure::CreateRenderer) == LUMORA_SDK_FAILURE_CREATE_RENDERER);
static_assert(Word(SdkFailure::NoDevice) == LUMORA_SDK_FAILURE_NO_GPU);
static_assert(Word(SdkFailure::CreateDevice) == LUMORA_SDK_FAILURE_CREATE_DEVICE);
static_assert(Word(SdkFailure::CreateContext) == LUMORA_SDK_FAILURE_CREATE_CONTEXT);
static_assert(Word(SdkFailure::FramesFailing) == LUMORA_SDK_FAILURE_FRAMES_FAILING);
static_assert(Word(SdkFailure::FrameKept) == LUMORA_SDK_FAILURE_FRAME_KEPT);
}  // namespace

kernel::SecurityDescriptor LiveStateDescriptor() {
  return kernel::SecurityDescriptor::FromSddl(kLiveStateSddl);
}

LiveStatePublisher::LiveStatePublisher(std::string name, diagnostics::MillisecondClock clock)
    : name_(std::move(name)), clock_(clock) {}

// Each counter is loaded on its own with relaxed order, so the counts may stem from slightly
// different moments.
LiveStatePublisher::Counts LiveStatePublisher::Read(const PathCounters& counters) {
  constexpr auto relaxed = std::memory_order_relaxed;
  return Counts{
      counters.worker.requests.load(relaxed),      counters.processing.processed.load(relaxed),
      counters.worker.passedThrough.load(relaxed), counters.worker.refused.load(relaxed),
      counters.worker.setups.load(relaxed),        counters.processing.sdkFailures.load(relaxed)};
}

uint32_t LiveStatePublisher::Start(HostState& state, LumoraServiceState phase) {
  Stop();
  state_ = &state;
  phase_.store(phase);
  if (!state.Changes) return kernel::kErrorNotEnoughMemory;
  const kernel::SecurityDescriptor descriptor = LiveStateDescriptor();
  kernel::SharedRegion region =
      kernel::SharedRegion::Create(name_, LUMORA_LIVE_STATE_BYTES, &descriptor);
  if (!region) return region.Error();

  base_ = Read(state.Counters);
  lastRequests_ = 0;
  lastRequestMs_ = 0;
  everConnected_ = false;
  requestsMoved_ = false;
  region_ = std::move(region);
  Publish();
  uint32_t error = 0;
  if (!thread_.Start([this] { Run(); }, error)) {
    region_ = kernel::SharedRegion();
    return error;
  }
  return 0;
}

void LiveStatePublisher::SetPhase(LumoraServiceState phase) {
  phase_.store(phase);
  if (state_ != nullptr) state_->Changes.Notify();
}

void LiveStatePublisher::Stop() {
  if (thread_.Started()) {
    stopRequested_.store(true);
    state_->Changes.Notify();
    thread_.WaitFor(threads::kWaitWithoutBound);
    stopRequested_.store(false);
  }
  region_ = kernel::SharedRegion();
}

uint32_t LiveStatePublisher::NextWaitMs() const {
  // While requests come, every interval; then once more when the DMFT no longer counts as
  // connected; then not until something changes.
  if (requestsMoved_) return kPublishIntervalMs;
  const uint64_t ms = clock_();
  if (everConnected_ && ms - lastRequestMs_ <= kConnectedWithinMs) {
    return static_cast<uint32_t>(lastRequestMs_ + kConnectedWithinMs + 1 - ms);
  }
  return kernel::kWaitForever;
}

void LiveStatePublisher::Run() {
  engine::StateChanges& changes = state_->Changes;
  while (!stopRequested_.load()) {
    const uint32_t waitMs = NextWaitMs();
    const bool sleeping = waitMs != kPublishIntervalMs;
    if (sleeping) {
      changes.SetSleeping(true);
      // A request counted before the worker could see the publisher sleep is published
      // now rather than at the next change.
      if (Read(state_->Counters).requests - base_.requests != lastRequests_) {
        changes.SetSleeping(false);
        Publish();
        continue;
      }
    }
    // Woken early by a change, the first request after a quiet spell, or the stop.
    if (changes.Wait(waitMs) == kernel::WaitResult::Failed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kPublishIntervalMs));
    }
    if (sleeping) changes.SetSleeping(false);
    if (stopRequested_.load()) break;
    Publish();
  }
}

void LiveStatePublisher::Publish() {
  HostState& state = *state_;
  const Counts now = Read(state.Counters);
  const uint64_t ms = clock_();
  const uint64_t requests = now.requests - base_.requests;
  requestsMoved_ = requests != lastRequests_;
  if (requestsMoved_) {
    lastRequests_ = requests;
    lastRequestMs_ = ms;
    everConnected_ = true;
  }

  LumoraLiveState record{};
  record.version = LUMORA_LIVE_STATE_VERSION;
  record.recordBytes = LUMORA_LIVE_STATE_BYTES;
  record.serviceState = phase_.load();
  record.selectionInForce = state.KoSDKEffectEnum.load();
  record.selectionRequested = state.NewKoSDKEffectEnum.load();
  record.setupRunning = state.isKoSDKSetupDone.load() == 0 ? 1 : 0;
  record.dmftConnected = everConnected_ && ms - lastRequestMs_ <= kConnectedWithinMs ? 1 : 0;
  if (everConnected_) {
    record.frameWidth = state.Frame.FrameWidth.load();
    record.frameHeight = state.Frame.FrameHeight.load();
    record.frameStride = state.Frame.FrameStride.load();
    record.frameFormat = state.Frame.FrameMediaFormat.load();
  }
  const engine::SdkHealthReport health = state.Sdk.health.Report();
  record.gpuType = -1;
  if (const auto& device = health.device) {
    record.gpuType = device->type;
    // The SDK's name need not be ended within its field; the record's always is.
    std::memcpy(record.gpuName, device->name,
                std::min(sizeof device->name, sizeof record.gpuName - 1));
  }
  record.sdkHealth = Word(health.state);
  record.sdkFailure = Word(health.failure);
  record.sdkFailureStatus = health.failureStatus;
  record.sdkTries = health.tries;
  record.sdkRecoveries = health.recoveries;
  record.sdkNotReadySinceMs =
      health.state == engine::SdkHealthState::Ready ? 0 : health.notReadySinceMs;
  record.sdkNextTryMs = health.nextTryMs;
  record.writtenMs = ms;
  record.requests = requests;
  record.processed = now.processed - base_.processed;
  record.passedThrough = now.passedThrough - base_.passedThrough;
  record.refused = now.refused - base_.refused;
  record.setups = now.setups - base_.setups;
  record.sdkFailures = now.sdkFailures - base_.sdkFailures;
  // A failure of an earlier start of the host is not this record's.
  if (record.sdkFailures != 0) {
    record.lastSdkError = state.Counters.processing.lastSdkError.load(std::memory_order_relaxed);
  }
  live_state::Write(static_cast<uint32_t*>(region_.data()), record);
}

}  // namespace frames
