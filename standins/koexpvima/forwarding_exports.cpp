// The plain C interface that the Microsoft-ABI KoExpVima.dll forwards to: each function is
// the factory's member or the renderer's slot of the same name.
#include "abi/koexp_forwarding.h"
#include "abi/koexp_interface.h"

namespace {

// Each function takes an opaque handle that is the renderer's interface pointer under another
// type, so nothing is looked up or stored here. Creation goes through a factory and casts the
// pointer to a handle; the slot functions cast it back, make one virtual call with the caller's
// arguments and return its result unchanged. A handle therefore has to come from
// KoExpStandinCreateRenderer and stay undestroyed while it is used.
IKoExpVimaInterface* Slots(KoExpStandinRenderer renderer) {
  return reinterpret_cast<IKoExpVimaInterface*>(renderer);
}

}  // namespace

KoExpStandinRenderer KoExpStandinCreateRenderer() {
  // The factory lives only for this call, and destruction builds another one, so a renderer must
  // not depend on the factory object that made it.
  KoExpVimaRendererFactory factory;
  return reinterpret_cast<KoExpStandinRenderer>(factory.CreateRenderer());
}

void KoExpStandinDestroyRenderer(KoExpStandinRenderer renderer) {
  KoExpVimaRendererFactory factory;
  // The handle goes to the factory as a pointer argument, with no virtual call on it here; a null
  // handle arrives there as a null pointer.
  factory.DestroyRenderer(Slots(renderer));
}

int32_t KoExpStandinEnumerateDevice(KoExpStandinRenderer renderer, KoExpDeviceInfo* info,
                                    uint32_t index) {
  // This dispatches through the object's virtual table, so unlike destruction it needs a non-null
  // handle to a live renderer.
  return Slots(renderer)->EnumerateDevice(info, index);
}

int32_t KoExpStandinCreateDevice(KoExpStandinRenderer renderer, const KoExpDeviceInfo* info,
                                 KoExpDevice* device) {
  return Slots(renderer)->CreateDevice(info, device);
}

int32_t KoExpStandinReservedSlot2(KoExpStandinRenderer renderer) {
  return Slots(renderer)->ReservedSlot2();
}

int32_t KoExpStandinReservedSlot3(KoExpStandinRenderer renderer) {
  return Slots(renderer)->ReservedSlot3();
}

int32_t KoExpStandinCreateContext(KoExpStandinRenderer renderer, KoExpDevice device,
                                  KoExpContext* context) {
  return Slots(renderer)->CreateContext(device, context);
}

int32_t KoExpStandinReservedSlot5(KoExpStandinRenderer renderer) {
  return Slots(renderer)->ReservedSlot5();
}

int32_t KoExpStandinSetConfig(KoExpStandinRenderer renderer, KoExpContext context,
                              const KoExpVimaConfig* config) {
  return Slots(renderer)->SetConfig(context, config);
}

int32_t KoExpStandinPrepareProcessing(KoExpStandinRenderer renderer, KoExpContext context,
                                      const char* cacheFolder) {
  return Slots(renderer)->PrepareProcessing(context, cacheFolder);
}

int32_t KoExpStandinProcessingFrame(KoExpStandinRenderer renderer, KoExpContext context,
                                    const KoExpVimaImage* input, const KoExpVimaImage* output) {
  return Slots(renderer)->ProcessingFrame(context, input, output);
}

int32_t KoExpStandinSyncOperation(KoExpStandinRenderer renderer, KoExpContext context) {
  return Slots(renderer)->SyncOperation(context);
}

int32_t KoExpStandinDestroyContext(KoExpStandinRenderer renderer, KoExpContext context) {
  return Slots(renderer)->DestroyContext(context);
}

int32_t KoExpStandinDestroyDevice(KoExpStandinRenderer renderer, KoExpDevice device) {
  return Slots(renderer)->DestroyDevice(device);
}
