// The registry watcher: the effects key, the event that wakes the watch, and the thread
// that copies the registry's effect selection into NewKoSDKEffectEnum whenever a value of
// the key changes. The effects service owns one and stops it.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "engine/config/win32/registry_key.h"
#include "engine/monitor/selection_watcher.h"
#include "engine/monitor/win32/registry_change_event.h"
#include "os/awaitable_thread.h"

namespace engine {
struct EngineState;
}  // namespace engine

namespace engine::win32 {

class RegistryWatcher final : public SelectionWatcher {
 public:
  RegistryWatcher() = default;
  // Going away, the owner asks the thread to stop and waits a while.
  ~RegistryWatcher();
  RegistryWatcher(const RegistryWatcher&) = delete;
  RegistryWatcher& operator=(const RegistryWatcher&) = delete;

  // The key HKEY_LOCAL_MACHINE\SOFTWARE\Norvane\Display\DMFT, which ReadParameters opens
  // into it and the watch waits on; null when it could not be opened.
  kernel::win32::UniqueRegistryKey& Key() { return hRegistryKey; }
  // The event that wakes the watch, while the watch has it open.
  const RegistryChangeEvent& ChangeEvent() const { return hRegistryChangeEvent; }

  // Runs MonitorRegistryKey on the watcher's thread.
  bool Start(EngineState& state, uint32_t& error) override;
  void RequestStop() override { stopRequested_.store(1); }
  void Wake() override { hRegistryChangeEvent.Set(); }
  bool WaitFor(std::chrono::milliseconds bound) override { return thread_.WaitFor(bound); }

  // The watch itself, on the thread MonitorRegistryKey runs on. When the key is not open
  // (it did not exist at the start), it first waits for the key to appear and opens it;
  // it ends for good after a failed wait or notification request; in every case it closes
  // the key and its event.
  void Watch(EngineState& state);

 private:
  void WatchUntilStopped(EngineState& state);
  // Waits until the effects key can be opened into hRegistryKey, woken by changes of the
  // keys below the nearest key above it that exists. False when the stop came first or
  // the wait failed (said).
  bool AwaitKey(HANDLE event);
  bool RequestChangeNotification(HANDLE event);

  kernel::win32::UniqueRegistryKey hRegistryKey;
  RegistryChangeEvent hRegistryChangeEvent;
  std::atomic<int32_t> stopRequested_{0};
  threads::AwaitableThread thread_;  // last: it is the first to go
};

// What MonitorRegistryKey is handed: the watcher and the host's state.
struct RegistryWatch {
  RegistryWatcher& watcher;
  EngineState& state;
};

}  // namespace engine::win32

// The thread procedure; the parameter is an engine::win32::RegistryWatch (the result is
// always 0). Watches the effects key until the watcher's stop signal is found raised after
// a wake-up. After each wake-up it re-reads KoSDKEffectEnum; a missing or unreadable value
// is passed over.
DWORD WINAPI MonitorRegistryKey(LPVOID parameter) noexcept;
