// The library's two exports: a renderer made and released by the library itself. The
// renderers handed out are remembered, so that releasing a pointer that is not one of
// them does nothing.
#include <memory>
#include <mutex>
#include <set>

#include "abi/koexp_interface.h"
#include "call_log.h"
#include "fault_names.h"
#include "injected_faults.h"
#include "renderer.h"

namespace koexp_standin {
namespace {

struct LiveRenderers {
  std::mutex mutex;
  std::set<IKoExpVimaInterface*> renderers;
};

LiveRenderers& Live() {
  static LiveRenderers live;
  return live;
}

}  // namespace
}  // namespace koexp_standin

using namespace koexp_standin;

IKoExpVimaInterface* KoExpVimaRendererFactory::CreateRenderer() {
  try {
    CallLog& calls = ProcessCallLog();
    InjectedFaults& faults = ProcessFaults();
    calls.Count(names::kCreateRenderer);
    if (faults.Value(names::kCreateRenderer) != 0) return nullptr;
    auto renderer = std::make_unique<Renderer>(faults, calls);
    LiveRenderers& live = Live();
    std::lock_guard lock(live.mutex);
    live.renderers.insert(renderer.get());
    return renderer.release();
  } catch (...) {
    return nullptr;
  }
}

void KoExpVimaRendererFactory::DestroyRenderer(IKoExpVimaInterface* renderer) {
  try {
    ProcessCallLog().Count(names::kDestroyRenderer);
    std::unique_ptr<Renderer> owned;
    {
      LiveRenderers& live = Live();
      std::lock_guard lock(live.mutex);
      if (live.renderers.erase(renderer) == 0) return;
      owned.reset(static_cast<Renderer*>(renderer));
    }
    // Its contexts' workers are joined here, outside the lock.
  } catch (...) {
    // Nothing leaves the library; a count that could not be written is lost.
  }
}
