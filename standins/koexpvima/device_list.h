// The devices the stand-in lists: one integrated GPU by default, or what the faults say
// (another list, none at all, or a list that never ends).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "abi/koexp_records.h"
#include "injected_faults.h"

namespace koexp_standin {

inline constexpr char kDefaultDeviceName[] = "Arcline UHD Graphics 730";

struct ListedDevice {
  int32_t type = kKoExpIntegratedGpu;
  std::string name;  // at most kKoExpDeviceNameSize bytes
};

class DeviceList {
 public:
  // The list as the faults set it now: none with NoDevice; Devices ("type:name;..."; an
  // entry of another form is left out, a name cut at 128 bytes) or else the default
  // device; repeated without end with EndlessDevices.
  static DeviceList Read(InjectedFaults& faults);

  // The device at `index`, none past the end of a list that ends.
  std::optional<ListedDevice> At(uint32_t index) const;
  // Whether `info` names a listed device: the same type and the same name.
  bool Lists(const KoExpDeviceInfo& info) const;

 private:
  std::vector<ListedDevice> devices_;
  bool endless_ = false;
};

// The record of `device`: its type and name, every other byte 0.
KoExpDeviceInfo DeviceRecord(const ListedDevice& device);

}  // namespace koexp_standin
