// The GPU rule of the bring-up: the first integrated GPU that the SDK lists, else the
// first device it lists.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/koexpvima.h"

namespace engine {

// The enumeration stops here even when the SDK never says that the list has ended.
inline constexpr uint32_t kMaxEnumeratedDevices = 64;

// The index of the chosen device in `devices`, none for an empty list.
std::optional<size_t> ChooseGpu(const std::vector<KoExpDeviceInfo>& devices);

// A device's name, read within its field whether or not the SDK ended it.
std::string DeviceName(const KoExpDeviceInfo& device);

}  // namespace engine
