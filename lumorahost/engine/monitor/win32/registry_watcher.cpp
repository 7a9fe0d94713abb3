// The registry watcher: change notifications on the effects key, one request at a time.
#include "engine/monitor/win32/registry_watcher.h"

#include "diagnostics/log_message.h"
#include "engine/config/win32/registry_key.h"
#include "engine/engine_state.h"

namespace engine::win32 {

namespace {
constexpr char kMonitor[] = "MonitorRegistryKey";
}  // namespace

RegistryWatcher::~RegistryWatcher() {
  if (!thread_.Started()) return;
  RequestStop();
  Wake();
  thread_.WaitFor(threads::kOwnerEndWait);
}

bool RegistryWatcher::Start(EngineState& state, uint32_t& error) {
  return thread_.Start(
      [this, &state] {
        RegistryWatch watch{*this, state};
        MonitorRegistryKey(&watch);
      },
      error);
}

// Asks for the next change of any value of the key itself (not of its subkeys). A request
// fires once, so it is made again after each change.
bool RegistryWatcher::RequestChangeNotification(HANDLE event) {
  return ::RegNotifyChangeKeyValue(hRegistryKey.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, event,
                                   TRUE) == ERROR_SUCCESS;
}

void RegistryWatcher::WatchUntilStopped(EngineState& state) {
  if (!hRegistryKey) {
    LogMessageA("%s, The registry key is not open... error! please check!\n", kMonitor);
    return;
  }
  if (!hRegistryChangeEvent.Create()) {
    LogMessageA("%s, Failed to create event.\n", kMonitor);
    return;
  }
  const HANDLE event = hRegistryChangeEvent.Handle();
  if (!RequestChangeNotification(event)) {
    LogMessageA("%s, Error calling RegNotifyChangeKeyValue.\n", kMonitor);
    return;
  }
  LogMessageA("\t%s, Monitoring KoSDKEffectEnum registry key change...\n", kMonitor);

  while (stopRequested_.load() == 0) {
    if (::WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) {
      LogMessageA("%s, Error in WaitForSingleObject (%d).\n", kMonitor,
                  static_cast<int>(::GetLastError()));
      return;
    }
    LogMessageA("%s, Registry key changed.\n", kMonitor);
    // The next request is made before the value is read, so a change that lands after
    // the read wakes the next wait instead of being lost. The event is reset first:
    // a reset after the request could swallow a change that came in between.
    ::ResetEvent(event);
    const bool requested = RequestChangeNotification(event);
    if (const auto selection =
            config::win32::QueryRegistryWord(hRegistryKey.get(), "KoSDKEffectEnum")) {
      state.NewKoSDKEffectEnum.store(*selection);
      LogMessageA("%s, New KoSDKEffectEnum=0x%x. Old KoSDKEffectEnum=0x%x. isKoSDKSetupDone=%d\n",
                  kMonitor, *selection, state.KoSDKEffectEnum.load(),
                  static_cast<int>(state.isKoSDKSetupDone.load()));
    }
    if (!requested) {
      LogMessageA("%s, Error calling RegNotifyChangeKeyValue.\n", kMonitor);
      return;
    }
  }
}

void RegistryWatcher::Watch(EngineState& state) {
  WatchUntilStopped(state);
  hRegistryKey.reset();
  hRegistryChangeEvent.Close();
  LogMessageA("%s existing...\n", kMonitor);
}

}  // namespace engine::win32

DWORD WINAPI MonitorRegistryKey(LPVOID parameter) noexcept {
  auto& watch = *static_cast<engine::win32::RegistryWatch*>(parameter);
  watch.watcher.Watch(watch.state);
  return 0;
}
