// Bring-up and teardown of the GPU effects SDK.
#include "engine/bringup/sdk_bringup.h"

#include <vector>

#include "diagnostics/log_message.h"
#include "engine/bringup/gpu_choice.h"
#include "engine/bringup/sdk_objects.h"
#include "os/last_error.h"
#include "os/media_clock.h"

namespace engine {

namespace {

// The SDK's devices in its order, each record copied whole. The SDK ends its list with
// -5; one that never does is cut after kMaxEnumeratedDevices and reported.
std::vector<KoExpDeviceInfo> EnumerateDevices(SdkObjects& Sdk, IKoExpVimaInterface& renderer) {
  std::vector<KoExpDeviceInfo> devices;
  devices.reserve(kMaxEnumeratedDevices);
  KoExpDeviceInfo deviceInfo{};
  for (uint32_t index = 0;; ++index) {
    const KoExpVimaStatus status = renderer.EnumerateDevice(&deviceInfo, index);
    // Stored before the checks below, so after a list that ends normally KoStatus holds
    // kKoNoSuchDevice until CreateDevice overwrites it.
    Sdk.KoStatus.store(status);
    if (status == kKoNoSuchDevice) break;
    // Checked after the call, not before it: with 64 devices kept, a call with index 64 still
    // finds out whether the list ends there. A list of exactly 64 is therefore complete and not
    // reported.
    if (devices.size() == kMaxEnumeratedDevices) {
      LogMessageA("Device enumeration stopped after %u devices: the SDK's list does not end.\n",
                  kMaxEnumeratedDevices);
      break;
    }
    devices.push_back(deviceInfo);
    LogMessageA("Index: %d, deviceInfo.name: %s is found!\n", static_cast<int>(index),
                DeviceName(deviceInfo).c_str());
  }
  return devices;
}

}  // namespace

}  // namespace engine

int32_t InitKoSDKSupportThreadFunction(engine::SdkObjects& Sdk, engine::MediaClock& clock,
                                       engine::RendererFactory& factory) {
  // Cleared first, so each failure return below leaves it 0; it becomes 1 only once the device and
  // the context both exist.
  Sdk.isKoSDKSupportInitialized.store(0);
  Sdk.chosenDevice.reset();
  // Taken before any teardown of an earlier bring-up, so the reported duration includes that too.
  const int64_t TimingStart = clock.Now();
  LogMessageA("Starting initializating KoSDK...\n");

  // An interface left by an earlier bring-up, with or without a device, is released
  // first: creating a second one would leak it.
  if (Sdk.pKoRenderer.load() != nullptr) {
    LogMessageA("KoExpDevice has been initlizated. Call TeardownKoSDKSupport()\n");
    TeardownKoSDKSupport(Sdk);
    // The teardown clears pKoRenderer only when everything was released. If it is still set, a
    // release was refused, and going on would overwrite the handles still waiting for theirs.
    if (Sdk.pKoRenderer.load() != nullptr) return 1;
  }

  IKoExpVimaInterface* renderer = factory.CreateRenderer();
  if (renderer == nullptr) {
    LogMessageA("Create Ko SDK Vima Instance failed!\n");
    return 1;
  }
  // Stored before the interface, because the teardown calls through the factory whenever
  // pKoRenderer is set. Both are stored at once so that a failure further down leaves an interface
  // the teardown can release.
  Sdk.koRendererFactory.store(&factory);
  Sdk.pKoRenderer.store(renderer);
  LogMessageA("Create Ko SDK Vima Instance OK!\n");

  const std::vector<KoExpDeviceInfo> devices = engine::EnumerateDevices(Sdk, *renderer);
  const auto chosen = engine::ChooseGpu(devices);
  if (!chosen) {
    LogMessageA("No available Norvane GPU devices found !\n");
    return 1;
  }
  const KoExpDeviceInfo deviceInfo = devices[*chosen];
  // Kept from here on, even when CreateDevice or CreateContext then fails.
  Sdk.chosenDevice = deviceInfo;
  if (deviceInfo.type == kKoDeviceIntegrated) {
    LogMessageA("iGPU is selected.\n");
  } else {
    LogMessageA("dGPU is selected! %s\n", engine::DeviceName(deviceInfo).c_str());
  }

  KoExpDevice device = nullptr;
  KoExpVimaStatus status = renderer->CreateDevice(&deviceInfo, &device);
  Sdk.KoStatus.store(status);
  if (status != kKoSuccess) {
    LogMessageA("SDK CreateDevice failed!\n");
    return 1;
  }
  // Stored only after success: a handle that is not null means that the teardown has a device to
  // destroy.
  Sdk.hKoDevice.store(device);

  KoExpContext context = nullptr;
  status = renderer->CreateContext(device, &context);
  Sdk.KoStatus.store(status);
  if (status != kKoSuccess) {
    LogMessageA("SDK CreateContext failed!\n");
    return 1;
  }
  Sdk.hKoContext.store(context);

  // Set after all the handles are stored, so a thread that reads this 1 also sees those stores.
  // The teardown does not reset it; the next bring-up does.
  Sdk.isKoSDKSupportInitialized.store(1);
  LogMessageA("%s, exist result : isKoSDKSupportInitialized = %d\n",
              "InitKoSDKSupportThreadFunction", 1);
  LogMessageA("KoSDK Initialization in %d ms.\n",
              static_cast<int>(engine::ElapsedMilliseconds(TimingStart, clock.Now())));
  return 0;
}

int32_t TeardownKoSDKSupport(engine::SdkObjects& Sdk) {
  IKoExpVimaInterface* renderer = Sdk.pKoRenderer.load();
  if (renderer != nullptr) {
    if (KoExpContext context = Sdk.hKoContext.load(); context != nullptr) {
      const KoExpVimaStatus status = renderer->DestroyContext(context);
      // Read directly after the SDK call, since the store and the logging that follow could change
      // the system's last error.
      const int32_t error = engine::LastSystemError();
      Sdk.KoStatus.store(status);
      if (status != kKoSuccess) {
        LogMessageA("DestroyContext] failed!KoExpVimaStatus = %d, GetLastError = %d \n", status,
                    error);
        return -1;
      }
      // Cleared as soon as the context is gone. If the device is then refused, the next teardown
      // skips the context and resumes at the device.
      Sdk.hKoContext.store(nullptr);
    }
    if (KoExpDevice device = Sdk.hKoDevice.load(); device != nullptr) {
      const KoExpVimaStatus status = renderer->DestroyDevice(device);
      const int32_t error = engine::LastSystemError();
      Sdk.KoStatus.store(status);
      if (status != kKoSuccess) {
        LogMessageA("[DestroyDevice] failed!KoExpVimaStatus = %d, GetLastError = %d \n", status,
                    error);
        return -1;
      }
      Sdk.hKoDevice.store(nullptr);
    }
    // Last, because the context and the device are destroyed through this interface. It goes back
    // to the factory that created it.
    Sdk.koRendererFactory.load()->DestroyRenderer(renderer);
    // Cleared before the factory, the reverse of the bring-up's order, so that a set pKoRenderer
    // comes with a set factory.
    Sdk.pKoRenderer.store(nullptr);
    Sdk.koRendererFactory.store(nullptr);
  }
  LogMessageA("TeardownKoSDKSupport return: OK (0)\n");
  return 0;
}
