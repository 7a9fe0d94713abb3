// The registry watcher: change notifications on the effects key, one request at a time.
#include "engine/monitor/win32/registry_watcher.h"

#include "diagnostics/log_message.h"
#include "engine/config/win32/registry_key.h"
#include "engine/engine_state.h"

namespace engine::win32 {

namespace {

constexpr char kMonitor[] = "MonitorRegistryKey";

// The selection as the key holds it, into NewKoSDKEffectEnum, with its message.
void ReadSelection(HKEY key, EngineState& state) {
  if (const auto selection = config::win32::QueryRegistryWord(key, "KoSDKEffectEnum")) {
    state.NewKoSDKEffectEnum.store(*selection);
    state.Changes.Notify();
    LogMessageA("%s, New KoSDKEffectEnum=0x%x. Old KoSDKEffectEnum=0x%x. isKoSDKSetupDone=%d\n",
                kMonitor, *selection, state.KoSDKEffectEnum.load(),
                static_cast<int>(state.isKoSDKSetupDone.load()));
  }
}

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

bool RegistryWatcher::AwaitKey(HANDLE event) {
  LogMessageA("%s, %s does not exist yet: waiting for it to be created.\n", kMonitor,
              config::win32::kEffectsKeyPath);
  for (;;) {
    // The nearest key above it that exists; a key made between the two opens is seen by
    // the open after the request.
    kernel::win32::UniqueRegistryKey parent;
    for (const char* path : config::win32::kEffectsKeyParents) {
      if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_NOTIFY, parent.put()) == ERROR_SUCCESS) {
        break;
      }
    }
    ::ResetEvent(event);
    if (!parent || ::RegNotifyChangeKeyValue(parent.get(), TRUE, REG_NOTIFY_CHANGE_NAME, event,
                                             TRUE) != ERROR_SUCCESS) {
      LogMessageA("%s, Error calling RegNotifyChangeKeyValue.\n", kMonitor);
      return false;
    }
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, config::win32::kEffectsKeyPath, 0, KEY_READ,
                        hRegistryKey.put()) == ERROR_SUCCESS) {
      LogMessageA("%s, %s was created.\n", kMonitor, config::win32::kEffectsKeyPath);
      return true;
    }
    if (stopRequested_.load() != 0) return false;
    if (::WaitForSingleObject(event, INFINITE) != WAIT_OBJECT_0) {
      LogMessageA("%s, Error in WaitForSingleObject (%d).\n", kMonitor,
                  static_cast<int>(::GetLastError()));
      return false;
    }
    if (stopRequested_.load() != 0) return false;
  }
}

void RegistryWatcher::WatchUntilStopped(EngineState& state) {
  if (!hRegistryChangeEvent.Create()) {
    LogMessageA("%s, Failed to create event.\n", kMonitor);
    return;
  }
  const HANDLE event = hRegistryChangeEvent.Handle();
  const bool appeared = !hRegistryKey;
  if (appeared && !AwaitKey(event)) return;
  // A change of the keys above it may have left the event signalled; a stop's wake that
  // this takes back is seen by the loop's test of the stop signal.
  ::ResetEvent(event);
  if (!RequestChangeNotification(event)) {
    LogMessageA("%s, Error calling RegNotifyChangeKeyValue.\n", kMonitor);
    return;
  }
  // The selection of a key that appeared is read after the request, so that a value
  // written just after the key was made is not lost.
  if (appeared) ReadSelection(hRegistryKey.get(), state);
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
    ReadSelection(hRegistryKey.get(), state);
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
