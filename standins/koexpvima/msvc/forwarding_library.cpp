// KoExpVima.dll as the vendor's compiler builds it: the factory's two members exported
// under their Microsoft-decorated names, and renderers whose virtual table is laid out by
// Microsoft's ABI. Each slot forwards to the full stand-in (KoExpVimaStandin.dll) through
// its plain C interface. Built with clang in Microsoft mode and without a C runtime: the
// renderers live in a fixed table that is constant-initialised, so nothing runs before the
// first call and nothing is allocated.
#include <stddef.h>
#include <stdint.h>

#include "abi/koexp_forwarding.h"
#include "abi/koexp_interface.h"

namespace {

// At most this many renderers are alive at once; one more is refused like a failed
// creation (null).
constexpr size_t kMaxRenderers = 64;

enum SlotState : int32_t { kFree = 0, kBusy = 1, kLive = 2 };

class ForwardingRenderer final : public IKoExpVimaInterface {
 public:
  constexpr ForwardingRenderer() = default;

  int32_t EnumerateDevice(KoExpDeviceInfo* info, uint32_t index) override {
    return KoExpStandinEnumerateDevice(target_, info, index);
  }
  int32_t CreateDevice(const KoExpDeviceInfo* info, KoExpDevice* device) override {
    return KoExpStandinCreateDevice(target_, info, device);
  }
  int32_t ReservedSlot2() override { return KoExpStandinReservedSlot2(target_); }
  int32_t ReservedSlot3() override { return KoExpStandinReservedSlot3(target_); }
  int32_t CreateContext(KoExpDevice device, KoExpContext* context) override {
    return KoExpStandinCreateContext(target_, device, context);
  }
  int32_t ReservedSlot5() override { return KoExpStandinReservedSlot5(target_); }
  int32_t SetConfig(KoExpContext context, const KoExpVimaConfig* config) override {
    return KoExpStandinSetConfig(target_, context, config);
  }
  int32_t PrepareProcessing(KoExpContext context, const char* cacheFolder) override {
    return KoExpStandinPrepareProcessing(target_, context, cacheFolder);
  }
  int32_t ProcessingFrame(KoExpContext context, const KoExpVimaImage* input,
                          const KoExpVimaImage* output) override {
    return KoExpStandinProcessingFrame(target_, context, input, output);
  }
  int32_t SyncOperation(KoExpContext context) override {
    return KoExpStandinSyncOperation(target_, context);
  }
  int32_t DestroyContext(KoExpContext context) override {
    return KoExpStandinDestroyContext(target_, context);
  }
  int32_t DestroyDevice(KoExpDevice device) override {
    return KoExpStandinDestroyDevice(target_, device);
  }

  // Takes this entry if it is free, for a renderer that Open then gives it.
  bool Claim() {
    int32_t expected = kFree;
    return __atomic_compare_exchange_n(&state_, &expected, kBusy, false, __ATOMIC_ACQUIRE,
                                       __ATOMIC_RELAXED);
  }

  // A claimed entry takes a new renderer of the full stand-in and is live, or, when the
  // stand-in refuses, is free again; false then.
  bool Open() {
    target_ = KoExpStandinCreateRenderer();
    const bool opened = target_ != nullptr;
    __atomic_store_n(&state_, opened ? kLive : kFree, __ATOMIC_RELEASE);
    return opened;
  }

  // Gives a live entry's renderer back to the full stand-in; false when it is not live.
  bool Release() {
    int32_t expected = kLive;
    if (!__atomic_compare_exchange_n(&state_, &expected, kBusy, false, __ATOMIC_ACQUIRE,
                                     __ATOMIC_RELAXED)) {
      return false;
    }
    KoExpStandinDestroyRenderer(target_);
    target_ = nullptr;
    __atomic_store_n(&state_, kFree, __ATOMIC_RELEASE);
    return true;
  }

 private:
  KoExpStandinRenderer target_ = nullptr;
  int32_t state_ = kFree;
};

constinit ForwardingRenderer renderers[kMaxRenderers];

}  // namespace

IKoExpVimaInterface* KoExpVimaRendererFactory::CreateRenderer() {
  for (ForwardingRenderer& renderer : renderers) {
    if (renderer.Claim()) return renderer.Open() ? &renderer : nullptr;
  }
  return nullptr;
}

// A pointer that is not a live renderer of this library is never dereferenced; the full
// stand-in still sees the call (with null), so its call log counts it as it counts any.
void KoExpVimaRendererFactory::DestroyRenderer(IKoExpVimaInterface* renderer) {
  for (ForwardingRenderer& entry : renderers) {
    if (static_cast<IKoExpVimaInterface*>(&entry) == renderer && entry.Release()) return;
  }
  KoExpStandinDestroyRenderer(nullptr);
}

// The library's entry point: nothing to set up or tear down.
extern "C" int32_t KoExpVimaEntry(void*, uint32_t, void*) { return 1; }
