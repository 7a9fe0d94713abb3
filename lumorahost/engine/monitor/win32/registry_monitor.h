// The registry change monitor: a thread that copies the registry's effect selection into
// NewKoSDKEffectEnum whenever a value of the effects key changes.
#pragma once

#include <windows.h>

// The thread procedure (the parameter is not used; the result is always 0). Watches
// hRegistryKey, which ReadParameters opened, until isServiceStopping is found set after
// a wake-up: the service's stop sets that flag and then signals hRegistryChangeEvent.
// After each wake-up it re-reads KoSDKEffectEnum; a missing or unreadable value is
// passed over. It ends at once when the key is not open, and for good after a failed
// wait or notification request; in every case it closes the key and its event.
DWORD WINAPI MonitorRegistryKey(LPVOID parameter) noexcept;
