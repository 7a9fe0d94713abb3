// A pause between two polls, or the sleep before the first while the SDK works on a frame,
// with no timer tick in it. On Windows a plain Sleep lasts until a tick of the system's
// timer, up to 15.6 ms later unless some process has raised the timer's resolution; a
// frame waiting on the SDK would wait that long for nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace threads {

class ShortPause {
 public:
  // Gives the processor up for about `length`: a fraction of a millisecond between polls,
  // up to the SDK's time per frame before the first.
  virtual void For(std::chrono::microseconds length) = 0;

 protected:
  ~ShortPause() = default;
};

// The system's pause, made once by its owner, never on a frame's path. On Windows a
// high-resolution waitable timer (Windows 10, version 1803 on); where the system refuses
// one, the processor is given up to another thread (SwitchToThread) instead, which never
// waits for a tick. Natively a nanosleep, which has no tick to wait for.
class SystemShortPause final : public ShortPause {
 public:
  SystemShortPause();
  ~SystemShortPause();
  SystemShortPause(const SystemShortPause&) = delete;
  SystemShortPause& operator=(const SystemShortPause&) = delete;

  void For(std::chrono::microseconds length) override;
  // Whether the pause waits on a high-resolution timer (always natively).
  bool HighResolution() const;

 private:
  struct Timer;
  std::unique_ptr<Timer> timer_;
};

}  // namespace threads
