// How the service reaches the SDK's factory: through this small interface, so that the
// bring-up can be tested against a fake SDK; the service uses the SDK's own factory.
#pragma once

#include "engine/sdk/koexpvima.h"

namespace engine {

class RendererFactory {
 public:
  virtual IKoExpVimaInterface* CreateRenderer() = 0;
  virtual void DestroyRenderer(IKoExpVimaInterface* renderer) = 0;

 protected:
  ~RendererFactory() = default;
};

// The one KoExpVimaRendererFactory of the process, imported from KoExpVima.dll.
RendererFactory& SdkRendererFactory();

}  // namespace engine
