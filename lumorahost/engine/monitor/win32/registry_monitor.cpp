// MonitorRegistryKey: change notifications on the effects key, one request at a time.
#include "engine/monitor/win32/registry_monitor.h"

#include "channel/frame_state.h"
#include "diagnostics/log_message.h"
#include "engine/config/effect_parameters.h"
#include "engine/config/win32/read_parameters.h"
#include "engine/config/win32/registry_key.h"
#include "engine/monitor/win32/registry_change_event.h"
#include "engine/setup/setup_thread.h"

namespace {

constexpr char kMonitor[] = "MonitorRegistryKey";

// Asks for the next change of any value of the key itself (not of its subkeys). A request
// fires once, so it is made again after each change.
bool RequestChangeNotification(HANDLE event) {
  return ::RegNotifyChangeKeyValue(hRegistryKey.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, event,
                                   TRUE) == ERROR_SUCCESS;
}

void Watch() {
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

  while (channel::Frame.isServiceStopping.load() == 0) {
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
      NewKoSDKEffectEnum.store(*selection);
      LogMessageA("%s, New KoSDKEffectEnum=0x%x. Old KoSDKEffectEnum=0x%x. isKoSDKSetupDone=%d\n",
                  kMonitor, *selection, KoSDKEffectEnum.load(),
                  static_cast<int>(isKoSDKSetupDone.load()));
    }
    if (!requested) {
      LogMessageA("%s, Error calling RegNotifyChangeKeyValue.\n", kMonitor);
      return;
    }
  }
}

}  // namespace

DWORD WINAPI MonitorRegistryKey(LPVOID) noexcept {
  Watch();
  hRegistryKey.reset();
  hRegistryChangeEvent.Close();
  LogMessageA("%s existing...\n", kMonitor);
  return 0;
}
