// The device list from the faults, and the records of its devices.
#include "device_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "fault_names.h"

namespace koexp_standin {
namespace {

// Builds the device list from fault texts and answers lookups on it. Read takes a fresh snapshot
// of the faults, ParseList splits the text at semicolons, and ParseEntry splits each entry at its
// first colon, so "2:A:B" gives type 2 and name "A:B", while "2x:A" is dropped because the number
// must reach the colon. DeviceRecord writes a device out as a record, and Lists compares such a
// record with the list.
std::optional<ListedDevice> ParseEntry(std::string_view entry) {
  const size_t colon = entry.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  ListedDevice device;
  const char* end = entry.data() + colon;
  const auto [parsed, error] = std::from_chars(entry.data(), end, device.type);
  if (error != std::errc() || parsed != end) return std::nullopt;
  device.name = std::string(entry.substr(colon + 1, kKoExpDeviceNameSize));
  return device;
}

std::vector<ListedDevice> ParseList(std::string_view text) {
  std::vector<ListedDevice> devices;
  while (!text.empty()) {
    const size_t separator = text.find(';');
    if (auto device = ParseEntry(text.substr(0, separator))) devices.push_back(*device);
    if (separator == std::string_view::npos) break;
    text.remove_prefix(separator + 1);
  }
  return devices;
}

}  // namespace

DeviceList DeviceList::Read(InjectedFaults& faults) {
  DeviceList list;
  // Returns before endless_ is read, so NoDevice wins over both other faults.
  if (faults.Value(names::kNoDevice) != 0) return list;
  const std::string configured = faults.Text(names::kDevices);
  if (configured.empty()) {
    list.devices_.push_back({kKoExpIntegratedGpu, kDefaultDeviceName});
  } else {
    // A text without one usable entry leaves the list empty; the default device stands in only for
    // an empty text.
    list.devices_ = ParseList(configured);
  }
  list.endless_ = faults.Value(names::kEndlessDevices) != 0;
  return list;
}

std::optional<ListedDevice> DeviceList::At(uint32_t index) const {
  // Tested before the endless case, where an empty list would mean a remainder by zero. With two
  // devices, index 5 of an endless list gives 5 % 2 = 1, the second one.
  if (devices_.empty()) return std::nullopt;
  if (endless_) return devices_[index % devices_.size()];
  if (index >= devices_.size()) return std::nullopt;
  return devices_[index];
}

bool DeviceList::Lists(const KoExpDeviceInfo& info) const {
  // The name field ends at its first NUL or, without one, at the end of the field.
  const char* end = std::find(info.name, info.name + kKoExpDeviceNameSize, '\0');
  const std::string_view name(info.name, static_cast<size_t>(end - info.name));
  return std::any_of(devices_.begin(), devices_.end(), [&](const ListedDevice& device) {
    return device.type == info.type && device.name == name;
  });
}

KoExpDeviceInfo DeviceRecord(const ListedDevice& device) {
  KoExpDeviceInfo info{};
  info.type = device.type;
  // A name that fills the whole field is stored without a closing NUL, which Lists allows for.
  std::memcpy(info.name, device.name.data(), std::min(device.name.size(), kKoExpDeviceNameSize));
  return info;
}

}  // namespace koexp_standin
