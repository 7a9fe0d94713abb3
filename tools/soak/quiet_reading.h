// One reading of the service's handle count in a state that is the same every time: the
// service running with no effect selected and none in force, no set-up running, and
// nothing changed for a quiet second; the lowest of a few counts then (a handle the
// service holds only for a moment is not counted). The soak holds the selection at no
// effect meanwhile; what the service shows is fed in look by look. OS-free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace soak {

// What the soak reads of the service's live state.
struct ServiceView {
  bool running = false;
  uint32_t selectionRequested = 0;
  uint32_t selectionInForce = 0;
  bool setupRunning = false;
  uint64_t setups = 0;  // set-ups started since the service's start
};

class QuietReading {
 public:
  static constexpr uint64_t kQuietMs = 1000;
  static constexpr uint64_t kCountEveryMs = 200;
  static constexpr size_t kCounts = 5;
  static constexpr uint64_t kBoundMs = 20000;

  explicit QuietReading(uint64_t nowMs) : beganMs_(nowMs) {}

  // One look at `nowMs` at the service's state (none when it cannot be read);
  // `countHandles` (-1: cannot be read) is called only when a count is due.
  void Look(uint64_t nowMs, const std::optional<ServiceView>& view,
            const std::function<int()>& countHandles);

  bool Done() const { return count_.has_value() || !failure_.empty(); }
  // The reading, once done without a failure.
  std::optional<int> Count() const { return count_; }
  // Why there is no reading: the service did not come to rest within kBoundMs, or its
  // handles could not be counted.
  const std::string& Failure() const { return failure_; }

 private:
  void Restart() {
    restSinceMs_.reset();
    counts_.clear();
  }

  const uint64_t beganMs_;
  std::optional<uint64_t> restSinceMs_;
  uint64_t setupsAtRest_ = 0;
  uint64_t lastCountMs_ = 0;
  std::vector<int> counts_;
  std::optional<int> count_;
  std::string failure_;
};

}  // namespace soak
