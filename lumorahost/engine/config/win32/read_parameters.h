// Loading of the effects configuration at service start: dmft.cfg, then the registry.
#pragma once

#include <cstdint>

#include "engine/config/effect_parameters.h"
#include "engine/config/win32/registry_key.h"

// Reads dmft.cfg from the current folder into EffectParameters, then opens the key
// HKEY_LOCAL_MACHINE\SOFTWARE\Norvane\Display\DMFT into hRegistryKey (null when it cannot
// be opened; it stays open so that the watcher of the key can wait on it for changes) and
// reads KoSDKEffectEnum (into NewKoSDKEffectEnum) and kelpie_Dbg (DumpFrameInterval
// and the process's priority class) from it. 0 when dmft.cfg was read, 1 when it could
// not be opened; the registry part runs either way and its failures leave the result as
// it is.
int32_t ReadParameters(config::EffectConfiguration& configuration,
                       kernel::win32::UniqueRegistryKey& hRegistryKey);
