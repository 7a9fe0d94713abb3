// For tests: an SDK that lists the devices a test gives it, answers with the statuses a
// test sets, and records every call in order; and its factory.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sdk/koexpvima.h"
#include "sdk/renderer_factory.h"

namespace engine::testing {

// A test builds one FakeSdk, hands it over both as the factory and as the SDK, then reads what
// happened from calls and createdWith. CreateRenderer returns the object itself, device and
// context creation hand out two fixed handles, and later calls compare what they receive with
// those. The create and destroy calls for devices and contexts look up their result by operation
// name in statuses, while the remaining entry points record themselves as unexpected and fail.
inline KoExpDeviceInfo Device(int32_t type, const std::string& name) {
  KoExpDeviceInfo info{};
  info.type = type;
  std::memcpy(info.name, name.data(), std::min(name.size(), sizeof info.name));
  return info;
}

class FakeSdk final : public IKoExpVimaInterface, public RendererFactory {
 public:
  // Position in the list is the index EnumerateDevice answers to: with the default entry, index 0
  // succeeds and index 1 ends the list.
  std::vector<KoExpDeviceInfo> devices{Device(0, "Fake iGPU")};
  bool endless = false;                             // the device list never ends
  bool createFails = false;                         // CreateRenderer gives null
  // Consulted for CreateDevice, CreateContext, DestroyContext and DestroyDevice; enumeration and
  // the unexpected calls ignore it.
  std::map<std::string, KoExpVimaStatus> statuses;  // per operation; 0 when absent
  std::vector<std::string> calls;
  KoExpDeviceInfo createdWith{};

  // RendererFactory
  IKoExpVimaInterface* CreateRenderer() override {
    // Recorded before createFails is looked at, so a failed creation still shows in calls.
    calls.push_back("CreateRenderer");
    return createFails ? nullptr : this;
  }
  void DestroyRenderer(IKoExpVimaInterface* renderer) override {
    // Only records: the test keeps ownership of the object and can read it after teardown.
    calls.push_back(renderer == this ? "DestroyRenderer" : "DestroyRenderer(foreign)");
  }

  // IKoExpVimaInterface
  KoExpVimaStatus EnumerateDevice(KoExpDeviceInfo* info, uint32_t index) override {
    calls.push_back("EnumerateDevice " + std::to_string(index));
    // Takes precedence over devices, so a caller's own limit has to stop the enumeration.
    if (endless) {
      *info = Device(1, "Endless " + std::to_string(index));
      return 0;
    }
    if (index >= devices.size()) return kKoNoSuchDevice;
    *info = devices[index];
    return 0;
  }
  KoExpVimaStatus CreateDevice(const KoExpDeviceInfo* info, KoExpDevice* device) override {
    calls.push_back("CreateDevice");
    // Copied before the status is looked up, so it is filled even when creation is set to fail.
    createdWith = *info;
    return Answer("CreateDevice", device, kDevice);
  }
  KoExpVimaStatus ReservedSlot2() override { return Unexpected("ReservedSlot2"); }
  KoExpVimaStatus ReservedSlot3() override { return Unexpected("ReservedSlot3"); }
  KoExpVimaStatus CreateContext(KoExpDevice device, KoExpContext* context) override {
    calls.push_back(device == kDevice ? "CreateContext" : "CreateContext(foreign)");
    return Answer("CreateContext", context, kContext);
  }
  KoExpVimaStatus ReservedSlot5() override { return Unexpected("ReservedSlot5"); }
  KoExpVimaStatus SetConfig(KoExpContext, const KoExpVimaConfig*) override {
    return Unexpected("SetConfig");
  }
  KoExpVimaStatus PrepareProcessing(KoExpContext, const char*) override {
    return Unexpected("PrepareProcessing");
  }
  KoExpVimaStatus ProcessingFrame(KoExpContext, const KoExpVimaImage*,
                                  const KoExpVimaImage*) override {
    return Unexpected("ProcessingFrame");
  }
  KoExpVimaStatus SyncOperation(KoExpContext) override { return Unexpected("SyncOperation"); }
  KoExpVimaStatus DestroyContext(KoExpContext context) override {
    calls.push_back(context == kContext ? "DestroyContext" : "DestroyContext(foreign)");
    return Status("DestroyContext");
  }
  KoExpVimaStatus DestroyDevice(KoExpDevice device) override {
    calls.push_back(device == kDevice ? "DestroyDevice" : "DestroyDevice(foreign)");
    return Status("DestroyDevice");
  }

  // Handles are only compared here, never dereferenced, so the addresses need no memory behind
  // them.
  static inline const KoExpDevice kDevice = reinterpret_cast<KoExpDevice>(0x1000);
  static inline const KoExpContext kContext = reinterpret_cast<KoExpContext>(0x2000);

 private:
  KoExpVimaStatus Status(const std::string& operation) const {
    const auto it = statuses.find(operation);
    return it == statuses.end() ? 0 : it->second;
  }
  template <typename Handle>
  KoExpVimaStatus Answer(const std::string& operation, Handle* out, Handle value) {
    const KoExpVimaStatus status = Status(operation);
    // A failing call leaves the caller's handle as it was.
    if (status == 0) *out = value;
    return status;
  }
  KoExpVimaStatus Unexpected(const std::string& operation) {
    calls.push_back(operation + " (not expected here)");
    return -100;
  }
};

}  // namespace engine::testing
