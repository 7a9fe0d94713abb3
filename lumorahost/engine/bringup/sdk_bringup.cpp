// Bring-up and teardown of the GPU effects SDK.
#include "engine/bringup/sdk_bringup.h"

#include <cstdarg>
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
std::vector<KoExpDeviceInfo> EnumerateDevices(SdkObjects& Sdk, IKoExpVimaInterface& renderer,
                                              bool report) {
  std::vector<KoExpDeviceInfo> devices;
  devices.reserve(kMaxEnumeratedDevices);
  KoExpDeviceInfo deviceInfo{};
  for (uint32_t index = 0;; ++index) {
    const KoExpVimaStatus status = renderer.EnumerateDevice(&deviceInfo, index);
    Sdk.KoStatus.store(status);
    if (status == kKoNoSuchDevice) break;
    if (devices.size() == kMaxEnumeratedDevices) {
      if (report) {
        LogMessageA("Device enumeration stopped after %u devices: the SDK's list does not end.\n",
                    kMaxEnumeratedDevices);
      }
      break;
    }
    devices.push_back(deviceInfo);
    if (report) {
      LogMessageA("Index: %d, deviceInfo.name: %s is found!\n", static_cast<int>(index),
                  DeviceName(deviceInfo).c_str());
    }
  }
  return devices;
}

// The bring-up's messages, written or not as a whole.
struct BringupMessages {
  bool report;
  void operator()(const char* format, ...) const
      __attribute__((format(LUMORA_PRINTF_FORMAT, 2, 3))) {
    if (!report) return;
    char text[diagnostics::kMessageChars];
    va_list arguments;
    va_start(arguments, format);
    diagnostics::FormatMessageA(text, format, arguments);
    va_end(arguments);
    diagnostics::WriteMessageA(text);
  }
};

}  // namespace

}  // namespace engine

int32_t InitKoSDKSupportThreadFunction(engine::SdkObjects& Sdk, engine::MediaClock& clock,
                                       engine::RendererFactory& factory, bool report) {
  using engine::SdkFailure;
  const engine::BringupMessages say{report};
  const auto fail = [&Sdk](SdkFailure step, int32_t status) {
    Sdk.bringupFailure = step;
    Sdk.bringupStatus = status;
    return 1;
  };
  Sdk.isKoSDKSupportInitialized.store(0);
  Sdk.chosenDevice.reset();
  Sdk.bringupFailure = SdkFailure::None;
  Sdk.bringupStatus = 0;
  const int64_t TimingStart = clock.Now();
  say("Starting initializating KoSDK...\n");

  // An interface left by an earlier bring-up, with or without a device, is released
  // first: creating a second one would leak it.
  if (Sdk.pKoRenderer.load() != nullptr) {
    say("KoExpDevice has been initlizated. Call TeardownKoSDKSupport()\n");
    TeardownKoSDKSupport(Sdk);
    if (Sdk.pKoRenderer.load() != nullptr) return fail(SdkFailure::CreateRenderer, 0);
  }

  IKoExpVimaInterface* renderer = factory.CreateRenderer();
  if (renderer == nullptr) {
    say("Create Ko SDK Vima Instance failed!\n");
    return fail(SdkFailure::CreateRenderer, 0);
  }
  Sdk.koRendererFactory.store(&factory);
  Sdk.pKoRenderer.store(renderer);
  say("Create Ko SDK Vima Instance OK!\n");

  const std::vector<KoExpDeviceInfo> devices = engine::EnumerateDevices(Sdk, *renderer, report);
  const auto chosen = engine::ChooseGpu(devices);
  if (!chosen) {
    say("No available Norvane GPU devices found !\n");
    return fail(SdkFailure::NoDevice, Sdk.KoStatus.load());
  }
  const KoExpDeviceInfo deviceInfo = devices[*chosen];
  Sdk.chosenDevice = deviceInfo;
  if (deviceInfo.type == kKoDeviceIntegrated) {
    say("iGPU is selected.\n");
  } else {
    say("dGPU is selected! %s\n", engine::DeviceName(deviceInfo).c_str());
  }

  KoExpDevice device = nullptr;
  KoExpVimaStatus status = renderer->CreateDevice(&deviceInfo, &device);
  Sdk.KoStatus.store(status);
  if (status != kKoSuccess) {
    say("SDK CreateDevice failed!\n");
    return fail(SdkFailure::CreateDevice, status);
  }
  Sdk.hKoDevice.store(device);

  KoExpContext context = nullptr;
  status = renderer->CreateContext(device, &context);
  Sdk.KoStatus.store(status);
  if (status != kKoSuccess) {
    say("SDK CreateContext failed!\n");
    return fail(SdkFailure::CreateContext, status);
  }
  Sdk.hKoContext.store(context);

  Sdk.isKoSDKSupportInitialized.store(1);
  say("%s, exist result : isKoSDKSupportInitialized = %d\n", "InitKoSDKSupportThreadFunction", 1);
  say("KoSDK Initialization in %d ms.\n",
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

void ForgetKoSDK(engine::SdkObjects& Sdk) {
  IKoExpVimaInterface* renderer = Sdk.pKoRenderer.load();
  if (renderer == nullptr) return;
  if (KoExpContext context = Sdk.hKoContext.exchange(nullptr); context != nullptr) {
    const KoExpVimaStatus status = renderer->DestroyContext(context);
    Sdk.KoStatus.store(status);
    if (status != kKoSuccess) {
      LogMessageA("DestroyContext of a lost device answered %d: its handle is let go.\n", status);
    }
  }
  if (KoExpDevice device = Sdk.hKoDevice.exchange(nullptr); device != nullptr) {
    const KoExpVimaStatus status = renderer->DestroyDevice(device);
    Sdk.KoStatus.store(status);
    if (status != kKoSuccess) {
      LogMessageA("DestroyDevice of a lost device answered %d: its handle is let go.\n", status);
    }
  }
  Sdk.koRendererFactory.load()->DestroyRenderer(renderer);
  Sdk.pKoRenderer.store(nullptr);
  Sdk.koRendererFactory.store(nullptr);
  Sdk.isKoSDKSupportInitialized.store(0);
}
