// The bounded queue of formatted messages: each slot changes hands through its own
// sequence word, so a poster never waits for the taker or for another poster.
#include "diagnostics/message_queue.h"

#include <cstring>

namespace diagnostics {

MessageQueue::MessageQueue() {
  for (size_t i = 0; i < kSlots; ++i) slots_[i].sequence.store(i, std::memory_order_relaxed);
}

bool MessageQueue::Post(const char* text) {
  size_t position = posted_.load(std::memory_order_relaxed);
  for (;;) {
    Slot& slot = slots_[position % kSlots];
    const size_t sequence = slot.sequence.load(std::memory_order_acquire);
    if (sequence == position) {
      // Free for this position: claim it, unless another poster was first.
      if (posted_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) {
        const size_t length = strnlen(text, kMessageChars - 1);
        std::memcpy(slot.text, text, length);
        slot.text[length] = '\0';
        slot.sequence.store(position + 1, std::memory_order_release);
        return true;
      }
    } else if (sequence < position) {
      // Still holding the message of one lap before: the queue is full.
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    } else {
      position = posted_.load(std::memory_order_relaxed);
    }
  }
}

bool MessageQueue::Take(char (&text)[kMessageChars]) {
  Slot& slot = slots_[taken_ % kSlots];
  if (slot.sequence.load(std::memory_order_acquire) != taken_ + 1) return false;
  const size_t length = strnlen(slot.text, kMessageChars - 1);
  std::memcpy(text, slot.text, length);
  text[length] = '\0';
  slot.sequence.store(taken_ + kSlots, std::memory_order_release);
  ++taken_;
  return true;
}

uint64_t MessageQueue::TakeDropped() {
  const uint64_t dropped = dropped_.load(std::memory_order_relaxed);
  const uint64_t since = dropped - droppedReported_;
  droppedReported_ = dropped;
  return since;
}

}  // namespace diagnostics
