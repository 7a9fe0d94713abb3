// The SDK objects of the process: the interface, the device and the context that the
// bring-up creates and the teardown releases, and the last SDK status. The processing
// and set-up threads read them while they exist, hence the atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "engine/bringup/sdk_health.h"
#include "engine/sdk/koexpvima.h"
#include "engine/sdk/renderer_factory.h"

namespace engine {

struct SdkObjects {
  std::atomic<RendererFactory*> koRendererFactory{nullptr};  // the factory of pKoRenderer
  std::atomic<IKoExpVimaInterface*> pKoRenderer{nullptr};
  std::atomic<KoExpDevice> hKoDevice{nullptr};
  std::atomic<KoExpContext> hKoContext{nullptr};
  std::atomic<int32_t> isKoSDKSupportInitialized{0};
  // Of the last SDK call; for diagnostics only. Written by whichever thread calls the SDK,
  // on a line of its own so that those writes never touch a line the worker reads.
  alignas(64) std::atomic<int32_t> KoStatus{0};
  // The SDK's cache folder, handed to it with every frame; set once by the service's
  // start before any frame, empty when the folder could not be found.
  char CacheFolderPath[260] = {};
  // The device the bring-up chose, none before it has chosen one; the step that failed in
  // the last bring-up and the SDK's status then (None and 0 after one that succeeded).
  // Written by the bring-up and read after it by the thread that ran it.
  std::optional<KoExpDeviceInfo> chosenDevice;
  SdkFailure bringupFailure = SdkFailure::None;
  int32_t bringupStatus = 0;
  // Whether the SDK may take frames, and why not.
  SdkHealth health;
  // Configurations sent to the SDK so far (by the set-up thread, while no frame is in the
  // SDK): the transform's estimate of the SDK's time per frame holds for one of them.
  std::atomic<uint32_t> configChanges{0};
};

}  // namespace engine
