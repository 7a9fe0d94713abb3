// KoExpVima's C++ interface: twelve virtual slots in a pinned order, each answering an
// int32_t status (0: success), and the factory whose two members are the library's only
// exports. No exception, RTTI, standard-library object or ownership crosses it: the
// library frees what it allocates.
#pragma once

#include <stdint.h>

#include "koexp_records.h"

#if defined(_WIN32) && defined(KOEXPVIMA_BUILDING_LIBRARY)
#define KOEXPVIMA_API __declspec(dllexport)
#elif defined(_WIN32)
#define KOEXPVIMA_API __declspec(dllimport)
#else
#define KOEXPVIMA_API
#endif

class IKoExpVimaInterface {
 public:
  virtual int32_t EnumerateDevice(KoExpDeviceInfo* info, uint32_t index) = 0;            // slot 0
  virtual int32_t CreateDevice(const KoExpDeviceInfo* info, KoExpDevice* device) = 0;    // 1
  virtual int32_t ReservedSlot2() = 0;                                                   // 2
  virtual int32_t ReservedSlot3() = 0;                                                   // 3
  virtual int32_t CreateContext(KoExpDevice device, KoExpContext* context) = 0;          // 4
  virtual int32_t ReservedSlot5() = 0;                                                   // 5
  virtual int32_t SetConfig(KoExpContext context, const KoExpVimaConfig* config) = 0;    // 6
  virtual int32_t PrepareProcessing(KoExpContext context, const char* cacheFolder) = 0;  // 7
  virtual int32_t ProcessingFrame(KoExpContext context, const KoExpVimaImage* input,
                                  const KoExpVimaImage* output) = 0;  // 8
  virtual int32_t SyncOperation(KoExpContext context) = 0;            // 9
  virtual int32_t DestroyContext(KoExpContext context) = 0;           // 10
  virtual int32_t DestroyDevice(KoExpDevice device) = 0;              // 11

 protected:
  ~IKoExpVimaInterface() = default;
};

// Stateless. Only these two members are exported: a caller may export the class's other
// members from its own module.
class KoExpVimaRendererFactory {
 public:
  // A new renderer, or null on failure.
  KOEXPVIMA_API IKoExpVimaInterface* CreateRenderer();
  // Releases a renderer of CreateRenderer with every device and context it still holds;
  // null or an unknown pointer is ignored.
  KOEXPVIMA_API void DestroyRenderer(IKoExpVimaInterface* renderer);
};
