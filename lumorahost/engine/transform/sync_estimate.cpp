// The SDK's time per frame.
#include "engine/transform/sync_estimate.h"

#include <algorithm>

namespace engine {

// Plans the sleep before a frame's first poll from two rings of recent values, frame times and
// timer lateness. Record and FoundFinished feed the first, SleptLate the second; a new key in
// Record empties only the first.
uint64_t SyncEstimate::SleepUs(const SyncKey& key) {
  if (count_ == 0 || !(key == key_)) return 0;
  const uint64_t shortest = *std::min_element(times_.begin(), times_.begin() + count_);
  const uint64_t margin = std::max(kLeastMarginUs, shortest / 20);
  // A shortest time of 8000 gives 7600, or 1900 after one frame found finished. The cap on
  // finishedInARow_ keeps the shift at 32 or less.
  const uint64_t planned = shortest > margin ? (shortest - margin) >> (2 * finishedInARow_) : 0;
  const uint64_t late = *std::max_element(lateUs_.begin(), lateUs_.end());
  if (planned > late) return planned - late;
  if (planned != 0) SleptLate(0);
  return 0;
}

void SyncEstimate::SleptLate(uint64_t us) {
  lateUs_[nextLate_] = us;
  nextLate_ = (nextLate_ + 1) % kFrames;
}

void SyncEstimate::Record(const SyncKey& key, uint64_t us) {
  if (!(key == key_)) {
    key_ = key;
    count_ = 0;
    next_ = 0;
  }
  Store(us);
  finishedInARow_ = 0;
}

void SyncEstimate::FoundFinished(const SyncKey& key, uint64_t us) {
  if (!(key == key_) || count_ == 0) return;
  if (finishedInARow_ == 0) Store(us);
  finishedInARow_ = std::min(finishedInARow_ + 1, kMostQuarterings);
}

void SyncEstimate::Store(uint64_t us) {
  times_[next_] = us;
  next_ = (next_ + 1) % kFrames;
  count_ = std::min(count_ + 1, kFrames);
}

}  // namespace engine
