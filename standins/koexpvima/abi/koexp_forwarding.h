// The full stand-in's plain C interface: the factory's two members and the twelve slots
// as C functions taking the renderer first. The KoExpVima.dll that callers load is a thin
// library built as the vendor's compiler builds it (msvc/); it forwards every call here,
// since no C++ name or virtual table of this MinGW-built library can reach such a caller.
// Plain C calls and the records of koexp_records.h are laid out alike by both compilers.
#pragma once

#include <stdint.h>

#include "koexp_records.h"

#if defined(_WIN32) && defined(KOEXPVIMA_BUILDING_STANDIN)
#define KOEXP_FORWARDING_API __declspec(dllexport)
#elif defined(_WIN32)
#define KOEXP_FORWARDING_API __declspec(dllimport)
#else
#define KOEXP_FORWARDING_API
#endif

// A renderer of this library, opaque to the forwarding library.
typedef struct KoExpStandinRendererOpaque* KoExpStandinRenderer;

extern "C" {

// KoExpVimaRendererFactory::CreateRenderer: a new renderer, or null.
KOEXP_FORWARDING_API KoExpStandinRenderer KoExpStandinCreateRenderer();
// KoExpVimaRendererFactory::DestroyRenderer: null or an unknown renderer is ignored.
KOEXP_FORWARDING_API void KoExpStandinDestroyRenderer(KoExpStandinRenderer renderer);

// The slots, in their order; each answers as the slot does.
KOEXP_FORWARDING_API int32_t KoExpStandinEnumerateDevice(KoExpStandinRenderer renderer,
                                                         KoExpDeviceInfo* info, uint32_t index);
KOEXP_FORWARDING_API int32_t KoExpStandinCreateDevice(KoExpStandinRenderer renderer,
                                                      const KoExpDeviceInfo* info,
                                                      KoExpDevice* device);
KOEXP_FORWARDING_API int32_t KoExpStandinReservedSlot2(KoExpStandinRenderer renderer);
KOEXP_FORWARDING_API int32_t KoExpStandinReservedSlot3(KoExpStandinRenderer renderer);
KOEXP_FORWARDING_API int32_t KoExpStandinCreateContext(KoExpStandinRenderer renderer,
                                                       KoExpDevice device, KoExpContext* context);
KOEXP_FORWARDING_API int32_t KoExpStandinReservedSlot5(KoExpStandinRenderer renderer);
KOEXP_FORWARDING_API int32_t KoExpStandinSetConfig(KoExpStandinRenderer renderer,
                                                   KoExpContext context,
                                                   const KoExpVimaConfig* config);
KOEXP_FORWARDING_API int32_t KoExpStandinPrepareProcessing(KoExpStandinRenderer renderer,
                                                           KoExpContext context,
                                                           const char* cacheFolder);
KOEXP_FORWARDING_API int32_t KoExpStandinProcessingFrame(KoExpStandinRenderer renderer,
                                                         KoExpContext context,
                                                         const KoExpVimaImage* input,
                                                         const KoExpVimaImage* output);
KOEXP_FORWARDING_API int32_t KoExpStandinSyncOperation(KoExpStandinRenderer renderer,
                                                       KoExpContext context);
KOEXP_FORWARDING_API int32_t KoExpStandinDestroyContext(KoExpStandinRenderer renderer,
                                                        KoExpContext context);
KOEXP_FORWARDING_API int32_t KoExpStandinDestroyDevice(KoExpStandinRenderer renderer,
                                                       KoExpDevice device);

}  // extern "C"
