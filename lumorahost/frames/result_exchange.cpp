// The hand-over of finished results between the processing thread and the worker.
#include "frames/result_exchange.h"

namespace frames {

ResultExchange::ResultExchange() { Reset(); }

void ResultExchange::Publish(const ResultTag& tag) {
  slots_[write_].tag = tag;
  // Release: the worker that takes this buffer sees its bytes and tag whole. Acquire: the
  // buffer given back may be the worker's former one, which it has finished reading.
  write_ = waiting_.exchange(write_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
}

bool ResultExchange::LendWriteBuffer() {
  if (lent_) return false;
  std::swap(write_, spare_);
  lent_ = true;
  return true;
}

void ResultExchange::ReturnLentBuffer() { lent_ = false; }

const ResultSlot& ResultExchange::Newest() {
  if ((waiting_.load(std::memory_order_relaxed) & kFresh) != 0) {
    read_ = waiting_.exchange(read_, std::memory_order_acq_rel) & ~kFresh;
  }
  return slots_[read_];
}

void ResultExchange::Reset() {
  for (ResultSlot& slot : slots_) slot.tag = ResultTag{};
  waiting_.store(1);
  read_ = 0;
  write_ = 2;
  spare_ = 3;
  lent_ = false;
}

}  // namespace frames
