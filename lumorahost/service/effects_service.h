// The effects service: its start brings the effects host up in a fixed order, its stop
// wakes and ends every thread and then releases the SDK and the channel. It works on a
// host's state that its owner hands it, and hands each thread what it uses.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "diagnostics/queued_message_writer.h"
#include "engine/monitor/selection_watcher.h"
#include "frames/frame_worker.h"
#include "frames/host_state.h"
#include "frames/live_state_publisher.h"
#include "frames/processing_thread.h"
#include "frames/setup_launcher.h"
#include "os/event.h"
#include "service/host_system.h"
#include "service/service_base.h"

namespace service {

// How long the stop waits, in all, for the threads to end.
inline constexpr std::chrono::milliseconds kStopBound{10000};
// How long a shutdown waits, in all, for the threads to end: at a shutdown Windows gives
// its services a few seconds (5 s by default on current versions) before it ends them,
// and the rest of the stop (the SDK's teardown) must fit in that time too.
inline constexpr std::chrono::milliseconds kShutdownBound{3000};
// The code of a stop that gave up on a thread: the system's "timeout period expired".
inline constexpr uint32_t kErrorTimeout = 1460;

}  // namespace service

class CSampleService final : public CServiceBase, private frames::WorkerService {
 public:
  // Accepts stop and shutdown. Throws service::SystemFailure with the system's code when
  // the worker's exit event cannot be created.
  CSampleService(const wchar_t* serviceName, frames::HostState& state, service::HostSystem& system,
                 engine::SelectionWatcher& watcher,
                 std::chrono::milliseconds stopBound = service::kStopBound,
                 std::chrono::milliseconds shutdownBound = service::kShutdownBound,
                 const std::string& liveStateName = LUMORA_LIVE_STATE_NAME);
  ~CSampleService() override;

  // True while a thread that a failed start, stop or shutdown gave up on may still run:
  // then nothing it uses (this service, the host's state) may be destroyed, and the
  // process must end without destroying them.
  bool ThreadsLeftRunning() const { return threadsLeftRunning_.load(); }

 protected:
  // Fails with service::SystemFailure when the start ends early (another instance runs,
  // no channel, a channel or LOCAL event missing) or the worker cannot be started; it
  // has then released what it created, since no stop follows a failed start.
  void OnStart(uint32_t argc, wchar_t** argv) override;
  // Fails with service::SystemFailure when the wait for the worker fails, or with
  // service::kErrorTimeout when a thread has not ended within the bound: then nothing a
  // thread may still use is released, and a later stop tries again.
  void OnStop() override;
  // The stop's sequence within service::kShutdownBound: the DMFT is told, every thread
  // ends and the SDK and the channel are released before the framework reports the
  // service stopped. Fails as OnStop does.
  void OnShutdown() override;

 private:
  void SignalWorkerExited() override { m_workerExitedEvent.Set(); }
  void LogServiceInformation(const wchar_t* text) override;

  void SetWorkingFolder();
  // Starts publishing the live state; a service that cannot runs on without it, and says
  // so once in the event log.
  void PublishLiveState();
  // The start's bring-up of the SDK, the first try: the SDK's health says how it went.
  void BringUpSdk();
  void SetCacheFolder();
  // Releases what the start created and fails the start with `code`, also when a thread
  // did not end (that is said, naming the thread).
  [[noreturn]] void EndStartEarly(uint32_t code);
  // Everything the stop does after its entry, its threads awaited and the frame threads'
  // messages written within `bound`; `phase` names the operation in messages. 0, or the
  // code it fails with.
  uint32_t StopEverything(const char* phase, std::chrono::milliseconds bound);
  // Waits for the threads until `deadline` (`bound` from the stop's entry); true when every
  // one has ended.
  bool AwaitThreads(const char* phase, std::chrono::milliseconds bound,
                    std::chrono::steady_clock::time_point deadline, uint32_t& error);

  kernel::Event m_workerExitedEvent;
  frames::HostState& state_;
  service::HostSystem& system_;
  engine::SelectionWatcher& watcher_;
  const std::chrono::milliseconds stopBound_;
  const std::chrono::milliseconds shutdownBound_;
  std::atomic<bool> threadsLeftRunning_{false};
  char workingFolder_[service::kFolderChars] = {};
  frames::LiveStatePublisher live_;
  // Writes the frame threads' messages, so that they never wait for the event log.
  diagnostics::QueuedMessageWriter messages_;
  frames::SetupLauncher setup_;
  frames::ProcessingThread processing_;
  frames::WorkerThread worker_;  // last: it is the first to go
};
