// Natively the stand-in is a static library built by the same compiler: the factory's
// plain calls are its members.
#include "engine/sdk/factory_calls.h"

IKoExpVimaInterface* KoExpVimaFactoryCreateRenderer(KoExpVimaRendererFactory* factory) {
  return factory->CreateRenderer();
}

void KoExpVimaFactoryDestroyRenderer(KoExpVimaRendererFactory* factory,
                                     IKoExpVimaInterface* renderer) {
  factory->DestroyRenderer(renderer);
}
