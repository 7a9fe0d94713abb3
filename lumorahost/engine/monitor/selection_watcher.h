// What the effects service asks of the watcher of the effect selection: a thread that
// copies the configured selection into NewKoSDKEffectEnum whenever it changes, with a stop
// signal and a wake-up of its own. Windows watches the registry; tests give their own.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

struct EngineState;

class SelectionWatcher {
 public:
  // Starts the watch on a thread of its own over `state`'s selection words. False with the
  // system's reason in `error`.
  virtual bool Start(EngineState& state, uint32_t& error) = 0;
  // Raises the watch's stop signal; Wake then lets a waiting watch find it.
  virtual void RequestStop() = 0;
  virtual void Wake() = 0;
  // True once no watch runs (none was started, or it ended); false after `bound`.
  virtual bool WaitFor(std::chrono::milliseconds bound) = 0;

 protected:
  ~SelectionWatcher() = default;
};

}  // namespace engine
