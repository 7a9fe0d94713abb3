// The live state publisher.
#include "frames/live_state_publisher.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "frames/live_state_access.h"

namespace frames {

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

// Ends an earlier run first, so that no publishing thread reads the members while they are set
// anew. Returns 0 once the thread runs, otherwise the error of the step that failed, with no
// region left open.
uint32_t LiveStatePublisher::Start(HostState& state, LumoraServiceState phase) {
  Stop();
  state_ = &state;
  phase_.store(phase);
  if (!wake_) wake_ = kernel::Event::CreateUnnamed(kernel::EventReset::Auto);
  if (!wake_) return wake_.Error();
  const kernel::SecurityDescriptor descriptor = LiveStateDescriptor();
  kernel::SharedRegion region =
      kernel::SharedRegion::Create(name_, LUMORA_LIVE_STATE_BYTES, &descriptor);
  if (!region) return region.Error();

  gpuType_ = -1;
  std::memset(gpuName_, 0, sizeof gpuName_);
  if (const auto& device = state.Sdk.chosenDevice) {
    gpuType_ = device->type;
    // The SDK's name need not be ended within its field; the record's always is.
    std::memcpy(gpuName_, device->name, std::min(sizeof device->name, sizeof gpuName_ - 1));
  }
  // The host's counters may already have counted before this start, while the record counts from
  // 0: with 500 requests here and 530 at a later Publish, the record shows 30.
  base_ = Read(state.Counters);
  lastRequests_ = 0;
  lastRequestMs_ = 0;
  everConnected_ = false;
  region_ = std::move(region);
  // Called before the thread exists, so the record is filled at once and still has one writer at a
  // time.
  Publish();
  uint32_t error = 0;
  if (!thread_.Start([this] { Run(); }, error)) {
    region_ = kernel::SharedRegion();
    return error;
  }
  return 0;
}

// Only stores the phase and wakes the thread, which then writes the record; writing it here would
// add a second writer. Before the first Start there is no event to set.
void LiveStatePublisher::SetPhase(LumoraServiceState phase) {
  phase_.store(phase);
  if (wake_) wake_.Set();
}

// The flag is raised before the wake, so the woken thread finds it. The region goes only after the
// thread has ended, since Publish writes into it. Without a running thread only the region is
// released.
void LiveStatePublisher::Stop() {
  if (thread_.Started()) {
    stopRequested_.store(true);
    wake_.Set();
    thread_.WaitFor(threads::kWaitWithoutBound);
    stopRequested_.store(false);
  }
  region_ = kernel::SharedRegion();
}

void LiveStatePublisher::Run() {
  while (!stopRequested_.load()) {
    // Woken early by a change of the phase or by the stop.
    if (wake_.Wait(kPublishIntervalMs) == kernel::WaitResult::Failed) {
      // A failed wait may return at once; the sleep keeps the interval instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(kPublishIntervalMs));
    }
    if (stopRequested_.load()) break;
    Publish();
  }
}

void LiveStatePublisher::Publish() {
  HostState& state = *state_;
  const Counts now = Read(state.Counters);
  const uint64_t ms = clock_();
  const uint64_t requests = now.requests - base_.requests;
  // The time kept is when a changed count was noticed, not when the request came. With a limit of
  // 2000 ms, a change noticed at 5000 still counts as connected at 7000, but not at 7200.
  if (requests != lastRequests_) {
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
  record.gpuType = gpuType_;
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
  std::memcpy(record.gpuName, gpuName_, sizeof gpuName_);
  live_state::Write(static_cast<uint32_t*>(region_.data()), record);
}

}  // namespace frames
