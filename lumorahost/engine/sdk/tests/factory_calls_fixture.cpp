// The SDK factory's members called as a Microsoft-built program calls them: compiled in
// Microsoft mode, this object's undefined names are the decorated names a Microsoft-built
// KoExpVima.dll must export for the declaration in koexpvima.h.
#include "engine/sdk/koexpvima.h"

IKoExpVimaInterface* CreateAndDestroyRenderer(KoExpVimaRendererFactory& factory);

IKoExpVimaInterface* CreateAndDestroyRenderer(KoExpVimaRendererFactory& factory) {
  IKoExpVimaInterface* renderer = factory.CreateRenderer();
  factory.DestroyRenderer(renderer);
  return renderer;
}
