// The renderer behind IKoExpVimaInterface: its devices and contexts, each context with its
// effect settings and its frame worker. Every call counts itself, sees a GPU reset and
// answers an injected status first; handles are checked against the live ones on every
// call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "abi/koexp_interface.h"
#include "call_log.h"
#include "effect_settings.h"
#include "frame_worker.h"
#include "injected_faults.h"

namespace koexp_standin {

class Renderer final : public IKoExpVimaInterface {
 public:
  Renderer(InjectedFaults& faults, CallLog& calls) : faults_(faults), calls_(calls) {}
  ~Renderer() = default;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  int32_t EnumerateDevice(KoExpDeviceInfo* info, uint32_t index) override;
  int32_t CreateDevice(const KoExpDeviceInfo* info, KoExpDevice* device) override;
  int32_t ReservedSlot2() override;
  int32_t ReservedSlot3() override;
  int32_t CreateContext(KoExpDevice device, KoExpContext* context) override;
  int32_t ReservedSlot5() override;
  int32_t SetConfig(KoExpContext context, const KoExpVimaConfig* config) override;
  int32_t PrepareProcessing(KoExpContext context, const char* cacheFolder) override;
  int32_t ProcessingFrame(KoExpContext context, const KoExpVimaImage* input,
                          const KoExpVimaImage* output) override;
  int32_t SyncOperation(KoExpContext context) override;
  int32_t DestroyContext(KoExpContext context) override;
  int32_t DestroyDevice(KoExpDevice device) override;

 private:
  struct Context {
    explicit Context(uintptr_t owner) : device(owner) {}
    const uintptr_t device;
    // Made anew by every configuration taken; a frame keeps the one of its submission.
    std::shared_ptr<const EffectSettings> settings = std::make_shared<const EffectSettings>();
    bool prepared = false;
    FrameWorker worker;
  };

  // Counts the call, kills every device and context when the GPU was reset since the last
  // call (KillOnReset), and answers the status injected for `operation` (0: none).
  int32_t Injected(std::string_view operation);
  void KillOnReset();
  int32_t Reserved(std::string_view operation);
  // The live context of `handle`, or null. The caller holds mutex_.
  Context* Find(KoExpContext handle);

  InjectedFaults& faults_;
  CallLog& calls_;
  std::mutex mutex_;
  std::set<uintptr_t> devices_;
  std::map<uintptr_t, std::unique_ptr<Context>> contexts_;
  // The GPU reset count this renderer saw last.
  uint32_t seenResets_ = 0;
};

}  // namespace koexp_standin
