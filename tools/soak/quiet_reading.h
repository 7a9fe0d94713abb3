// One reading of the service's handle count in a state that is the same every time: the
// service running with no effect selected and none in force, no set-up running, and
// nothing changed for a quiet second; the lowest of a few counts then (a handle the
// service holds only for a moment is not counted). A reading may first warm the service
// up: set it up for each of a list of selections in turn, so that whatever a selection
// brings up once and then keeps (a picture decoder, its threads) is there at every
// reading after; and then reset the GPU once and wait for the SDK's recovery, so that
// what a first recovery brings up once and keeps (as seen under Wine: a handle of a
// service thread and events that the SDK's thread library makes the first time such a
// thread joins a killed worker, the finished run of the set-up thread) is there too, and a reading
// after a GPU fault of the run compares like with like. The soak holds the selection the reading
// asks for meanwhile and makes the reset when asked; what the service shows is fed in look by look.
// OS-free.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace soak {

// What the soak reads of the service's live state.
struct ServiceView {
  bool running = false;
  uint32_t selectionRequested = 0;
  uint32_t selectionInForce = 0;
  bool setupRunning = false;
  uint64_t setups = 0;  // set-ups started since the service's start
  bool sdkReady = true;
  uint64_t sdkRecoveries = 0;  // the SDK brought up again since the service's start
};

class QuietReading {
 public:
  static constexpr uint64_t kQuietMs = 1000;
  static constexpr uint64_t kCountEveryMs = 200;
  static constexpr size_t kCounts = 5;
  static constexpr uint64_t kSetUpBoundMs = 5000;      // for each selection of the warm-up
  static constexpr uint64_t kRecoveryBoundMs = 15000;  // for the warm-up's GPU reset
  static constexpr uint64_t kBoundMs = 20000;          // from the warm-up's end to the reading

  // `recoverWith`: the warm-up ends with a GPU reset made while this selection (one with
  // an effect, so that frames go to the SDK and its loss is found) is set up.
  explicit QuietReading(uint64_t nowMs, std::vector<uint32_t> warmUp = {},
                        std::optional<uint32_t> recoverWith = std::nullopt)
      : warmUp_(std::move(warmUp)), recoverWith_(recoverWith), phaseBeganMs_(nowMs) {}

  // The selection to hold now: each of the warm-up's in turn, the recovery's, then no
  // effect.
  uint32_t Selection() const;
  // True once, when the GPU reset of the warm-up is due: the soak makes it then.
  bool TakeGpuReset();

  // One look at `nowMs` at the service's state (none when it cannot be read);
  // `countHandles` (-1: cannot be read) is called only when a count is due.
  void Look(uint64_t nowMs, const std::optional<ServiceView>& view,
            const std::function<int()>& countHandles);

  bool Done() const { return count_.has_value() || !failure_.empty(); }
  // The reading, once done without a failure.
  std::optional<int> Count() const { return count_; }
  // Why there is no reading: a selection of the warm-up not set up within kSetUpBoundMs,
  // no rest within kBoundMs, or handles that could not be counted.
  const std::string& Failure() const { return failure_; }

 private:
  void WarmUp(uint64_t nowMs, const std::optional<ServiceView>& view);
  void Recover(uint64_t nowMs, const std::optional<ServiceView>& view);
  bool Recovering() const { return next_ == warmUp_.size() && recoverWith_ && !recovered_; }
  void Restart() {
    restSinceMs_.reset();
    counts_.clear();
  }

  const std::vector<uint32_t> warmUp_;
  const std::optional<uint32_t> recoverWith_;
  size_t next_ = 0;
  // The recovery: the reset asked for and taken, the recoveries counted before it.
  bool resetDue_ = false, resetTaken_ = false, recovered_ = false;
  uint64_t recoveriesBefore_ = 0;
  uint64_t phaseBeganMs_;
  std::optional<uint64_t> restSinceMs_;
  uint64_t setupsAtRest_ = 0;
  uint64_t lastCountMs_ = 0;
  std::vector<int> counts_;
  std::optional<int> count_;
  std::string failure_;
};

}  // namespace soak
