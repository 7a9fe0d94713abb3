// The service's live state (frames/live_state.h) in a region of its own: a thread owned by
// the service copies the state of the host, the frame path's counts and the service's
// phase into the record every kPublishIntervalMs while requests come, and at each change
// the host tells it of (engine::StateChanges: a phase, a set-up, the selection, the SDK's
// health, the first request after a quiet spell). Without requests or changes it sleeps
// without a time-out, but for the one wake-up at which the DMFT stops counting as
// connected. It is the record's only writer, so the frame path only counts
// (frames/path_counters.h) and publishing adds no system call to a request's path in the
// steady state.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "diagnostics/repeated_message.h"
#include "frames/host_state.h"
#include "frames/live_state.h"
#include "os/awaitable_thread.h"
#include "os/event.h"
#include "os/security_descriptor.h"
#include "os/shared_region.h"

namespace frames {

// Read by LocalSystem, the Administrators and interactive users, and written by nobody
// who opens it: the service writes through the handle it created the region with, which
// keeps its full access whatever the list says. The owner (the service's account) is
// given reading only (OW, the owner rights), so that it has no implicit right to change
// the list either. Not inherited: the region holds no objects.
inline constexpr char kLiveStateSddl[] = "D:P(A;;GR;;;SY)(A;;GR;;;BA)(A;;GR;;;IU)(A;;GR;;;OW)";
inline constexpr uint32_t kPublishIntervalMs = 200;
// A DMFT counts as connected while its last request is at most this old.
inline constexpr uint64_t kConnectedWithinMs = 2000;

kernel::SecurityDescriptor LiveStateDescriptor();

class LiveStatePublisher {
 public:
  // Publishes under `name`; `clock` times the DMFT's last request.
  explicit LiveStatePublisher(
      std::string name = LUMORA_LIVE_STATE_NAME,
      diagnostics::MillisecondClock clock = diagnostics::SteadyMilliseconds);
  ~LiveStatePublisher() { Stop(); }
  LiveStatePublisher(const LiveStatePublisher&) = delete;
  LiveStatePublisher& operator=(const LiveStatePublisher&) = delete;

  // Creates the region with kLiveStateSddl, writes the first record of `state` in
  // `phase` and starts the thread. 0, or why nothing is published: kErrorAlreadyExists
  // when a region of that name exists already (another process made it; it is left
  // alone), else the system's code of the region or the thread.
  uint32_t Start(HostState& state, LumoraServiceState phase);
  // The service's phase, published at once.
  void SetPhase(LumoraServiceState phase);
  // Ends the thread and closes the region (readers then find none).
  void Stop();
  bool Publishing() const { return static_cast<bool>(region_); }
  const std::string& Name() const { return name_; }

 private:
  // The counts of the frame path, all read at one moment.
  struct Counts {
    uint64_t requests, processed, passedThrough, refused, setups, sdkFailures;
  };
  static Counts Read(const PathCounters& counters);

  void Run();
  void Publish();
  // How long to wait before the next record, with no change: kWaitForever while nothing
  // is due.
  uint32_t NextWaitMs() const;

  const std::string name_;
  const diagnostics::MillisecondClock clock_;
  HostState* state_ = nullptr;
  kernel::SharedRegion region_;
  std::atomic<uint32_t> phase_{LUMORA_SERVICE_STARTING};
  std::atomic<bool> stopRequested_{false};
  // The publisher thread's own: the counts at the start (a record counts from there),
  // the request count last seen and when it last moved.
  Counts base_{};
  uint64_t lastRequests_ = 0;
  uint64_t lastRequestMs_ = 0;
  bool everConnected_ = false;
  bool requestsMoved_ = false;  // between the last two records
  threads::AwaitableThread thread_;
};

}  // namespace frames
