// The SDK's own factory behind the service's factory interface.
#include "engine/sdk/factory_calls.h"
#include "engine/sdk/renderer_factory.h"

namespace engine {

namespace {

class ImportedFactory final : public RendererFactory {
 public:
  IKoExpVimaInterface* CreateRenderer() override {
    return KoExpVimaFactoryCreateRenderer(&factory_);
  }
  void DestroyRenderer(IKoExpVimaInterface* renderer) override {
    KoExpVimaFactoryDestroyRenderer(&factory_, renderer);
  }

 private:
  KoExpVimaRendererFactory factory_;
};

}  // namespace

RendererFactory& SdkRendererFactory() {
  static ImportedFactory factory;
  return factory;
}

}  // namespace engine
