// The GPU rule.
#include "engine/bringup/gpu_choice.h"

#include <algorithm>

namespace engine {

std::optional<size_t> ChooseGpu(const std::vector<KoExpDeviceInfo>& devices) {
  if (devices.empty()) return std::nullopt;
  // The search gives the first integrated device wherever it stands: discrete, integrated,
  // integrated yields 1. Without one the answer is index 0, which exists because the empty list
  // has already returned.
  const auto integrated =
      std::find_if(devices.begin(), devices.end(),
                   [](const KoExpDeviceInfo& d) { return d.type == kKoDeviceIntegrated; });
  return integrated != devices.end() ? static_cast<size_t>(integrated - devices.begin()) : 0;
}

std::string DeviceName(const KoExpDeviceInfo& device) {
  // Without a terminator the search ends at the field's end, so the full field is the name.
  const char* end = std::find(device.name, device.name + kKoDeviceNameChars, '\0');
  return std::string(device.name, end);
}

}  // namespace engine
