// The GPU effects SDK (KoExpVima.dll) as the service uses it: its records, its interface
// and its factory. The library is closed and built by its vendor, so this is a binary
// interface: fixed-width types, records of natural alignment with explicit padding, every
// size and offset pinned below, and an interface of exactly twelve virtual slots in a
// fixed order. Nothing but plain records and handles crosses it; each side frees what it
// allocates, and no exception passes it.
#pragma once

// C headers: the declarations compile without a C++ library too, as the test that derives
// the factory's decorated names from them compiles them.
#include <stddef.h>
#include <stdint.h>

static_assert(sizeof(void*) == 8, "the SDK is a 64-bit library");

#ifdef _WIN32
#define KOEXP_IMPORT __declspec(dllimport)
#else
#define KOEXP_IMPORT
#endif

using KoExpVimaStatus = int32_t;

inline constexpr KoExpVimaStatus kKoSuccess = 0;
inline constexpr KoExpVimaStatus kKoSyncRunning = 1;       // SyncOperation: call again
inline constexpr KoExpVimaStatus kKoFrameRefused = -1;     // ProcessingFrame
inline constexpr KoExpVimaStatus kKoFrameRefusedAlt = -4;  // ProcessingFrame
inline constexpr KoExpVimaStatus kKoNoSuchDevice = -5;     // device enumeration

// Opaque handles of the SDK's device and context.
struct KoExpDeviceOpaque;
struct KoExpContextOpaque;
using KoExpDevice = KoExpDeviceOpaque*;
using KoExpContext = KoExpContextOpaque*;

inline constexpr int32_t kKoDeviceIntegrated = 0;
inline constexpr size_t kKoDeviceNameChars = 128;

struct KoExpDeviceInfo {
  int32_t type;  // 0: an integrated GPU; anything else: a discrete or other device
  uint32_t padding0;
  char name[kKoDeviceNameChars];  // not trusted to hold a terminator
  uint8_t reserved[32];
};
static_assert(sizeof(KoExpDeviceInfo) == 168);
static_assert(offsetof(KoExpDeviceInfo, type) == 0);
static_assert(offsetof(KoExpDeviceInfo, name) == 8);
static_assert(offsetof(KoExpDeviceInfo, reserved) == 136);

inline constexpr int32_t kKoImageBgra = 1;
inline constexpr int32_t kKoImageNv12 = 5;
inline constexpr int32_t kKoImageYuy2 = 6;

struct KoExpVimaImage {
  uint32_t first;  // always 0
  uint32_t padding0;
  uint8_t* data;
  int32_t format;
  int32_t width;
  int32_t height;
  int32_t stride;  // bytes per row; of the luma plane for NV12
  uint8_t reserved[40];
};
static_assert(sizeof(KoExpVimaImage) == 72);
static_assert(offsetof(KoExpVimaImage, first) == 0);
static_assert(offsetof(KoExpVimaImage, data) == 8);
static_assert(offsetof(KoExpVimaImage, format) == 16);
static_assert(offsetof(KoExpVimaImage, width) == 20);
static_assert(offsetof(KoExpVimaImage, height) == 24);
static_assert(offsetof(KoExpVimaImage, stride) == 28);
static_assert(offsetof(KoExpVimaImage, reserved) == 32);

struct KoExpVimaConfig {
  uint32_t type;  // 1 segmentation, 2 auto framing, 3 face beauty, 6 lighting adjustment
  uint32_t zero0;
  const void* payload;
  uint32_t payloadSize;
  uint32_t zero1;
};
static_assert(sizeof(KoExpVimaConfig) == 24);
static_assert(offsetof(KoExpVimaConfig, type) == 0);
static_assert(offsetof(KoExpVimaConfig, payload) == 8);
static_assert(offsetof(KoExpVimaConfig, payloadSize) == 16);
static_assert(offsetof(KoExpVimaConfig, zero1) == 20);

// The slots in their binary order. Slots 2, 3 and 5 are never called; each has a name of
// its own, since overloads would be grouped together, and so moved, by some compilers.
// No virtual destructor, which would add slots: the SDK destroys its object itself.
class IKoExpVimaInterface {
 public:
  virtual KoExpVimaStatus EnumerateDevice(KoExpDeviceInfo* info, uint32_t index) = 0;          // 0
  virtual KoExpVimaStatus CreateDevice(const KoExpDeviceInfo* info, KoExpDevice* device) = 0;  // 1
  virtual KoExpVimaStatus ReservedSlot2() = 0;                                                 // 2
  virtual KoExpVimaStatus ReservedSlot3() = 0;                                                 // 3
  virtual KoExpVimaStatus CreateContext(KoExpDevice device, KoExpContext* context) = 0;        // 4
  virtual KoExpVimaStatus ReservedSlot5() = 0;                                                 // 5
  virtual KoExpVimaStatus SetConfig(KoExpContext context, const KoExpVimaConfig* config) = 0;  // 6
  virtual KoExpVimaStatus PrepareProcessing(KoExpContext context,
                                            const char* cacheFolder) = 0;  // 7
  virtual KoExpVimaStatus ProcessingFrame(KoExpContext context, const KoExpVimaImage* input,
                                          const KoExpVimaImage* output) = 0;  // 8
  virtual KoExpVimaStatus SyncOperation(KoExpContext context) = 0;            // 9
  virtual KoExpVimaStatus DestroyContext(KoExpContext context) = 0;           // 10
  virtual KoExpVimaStatus DestroyDevice(KoExpDevice device) = 0;              // 11

 protected:
  ~IKoExpVimaInterface() = default;
};

// The SDK's factory, an object without state, as the SDK declares it. KoExpVima.dll is
// built by Microsoft's compiler, so its two members are exported under Microsoft's
// decorated names, which follow from exactly this declaration (public, non-static,
// non-virtual and not const members; IKoExpVimaInterface a class, not a struct):
//   ?CreateRenderer@KoExpVimaRendererFactory@@QEAAPEAVIKoExpVimaInterface@@XZ
//   ?DestroyRenderer@KoExpVimaRendererFactory@@QEAAXPEAVIKoExpVimaInterface@@@Z
// A different declaration in the SDK's own header changes these names: change them then
// in sdk/win32/koexpvima_factory.def, which binds them for this MinGW-built program (see
// factory_calls.h); the test that derives them from this header follows by itself.
// The copy and move assignment operators are the service's own: lumorahost.exe exports
// them under Microsoft's names too (entry/win32/lumorahost.def).
class KoExpVimaRendererFactory {
 public:
  KOEXP_IMPORT IKoExpVimaInterface* CreateRenderer();
  KOEXP_IMPORT void DestroyRenderer(IKoExpVimaInterface* renderer);
  KoExpVimaRendererFactory& operator=(const KoExpVimaRendererFactory& other);
  KoExpVimaRendererFactory& operator=(KoExpVimaRendererFactory&& other);
};
