// The library's two exports: a renderer made and released by the library itself. The
// renderers handed out are remembered, so that releasing a pointer that is not one of
// them does nothing.
#include <map>
#include <memory>
#include <mutex>

#include "abi/koexp_interface.h"
#include "call_log.h"
#include "fault_names.h"
#include "injected_faults.h"
#include "quiet_bookkeeping.h"
#include "renderer.h"

namespace koexp_standin {
namespace {

// A renderer and, for a quiet one, the bookkeeping it uses, which outlives it.
struct MadeRenderer {
  std::unique_ptr<QuietBookkeeping> quiet;  // null: the faults and call log of this build
  std::unique_ptr<Renderer> renderer;       // last: it goes first
};

struct LiveRenderers {
  std::mutex mutex;
  std::map<IKoExpVimaInterface*, MadeRenderer> renderers;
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
    MadeRenderer made;
    if (faults.Value(names::kQuietRenderers) != 0) {
      made.quiet = std::make_unique<QuietBookkeeping>(faults, calls);
      made.renderer = std::make_unique<Renderer>(made.quiet->Faults(), made.quiet->Calls());
    } else {
      made.renderer = std::make_unique<Renderer>(faults, calls);
    }
    IKoExpVimaInterface* const renderer = made.renderer.get();
    LiveRenderers& live = Live();
    std::lock_guard lock(live.mutex);
    live.renderers.emplace(renderer, std::move(made));
    return renderer;
  } catch (...) {
    return nullptr;
  }
}

void KoExpVimaRendererFactory::DestroyRenderer(IKoExpVimaInterface* renderer) {
  try {
    ProcessCallLog().Count(names::kDestroyRenderer);
    MadeRenderer owned;
    {
      LiveRenderers& live = Live();
      std::lock_guard lock(live.mutex);
      const auto found = live.renderers.find(renderer);
      if (found == live.renderers.end()) return;
      owned = std::move(found->second);
      live.renderers.erase(found);
    }
    // Its contexts' workers are joined here, outside the lock, and a quiet renderer's calls
    // written after them.
  } catch (...) {
    // Nothing leaves the library; a count that could not be written is lost.
  }
}
