// Which operating-system form the loader uses.
#include "power/loader_system.h"

#include <atomic>

namespace gearbox {
namespace {
std::atomic<LoaderSystem*> replacement{nullptr};
}  // namespace

LoaderSystem& ActiveLoaderSystem() {
  LoaderSystem* system = replacement.load();
  return system != nullptr ? *system : DefaultLoaderSystem();
}

LoaderSystem* ReplaceLoaderSystem(LoaderSystem* system) { return replacement.exchange(system); }

}  // namespace gearbox
