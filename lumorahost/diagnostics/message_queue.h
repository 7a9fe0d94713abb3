// Formatted messages on their way from threads that must never wait for the event log (the
// frame worker answers a camera that waits for every answer) to the thread that writes
// them. Posting copies the text into a free slot and returns at once, whatever the writer
// is doing; when every slot is taken the message is dropped and counted, never waited for.
// Any number of threads post; one thread takes.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "diagnostics/log_message.h"

namespace diagnostics {

class MessageQueue {
 public:
  static constexpr size_t kSlots = 64;

  MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Any thread. False when the queue was full: the message is counted as dropped.
  bool Post(const char* text);

  // The taking thread. The oldest message into `text`; false when none is waiting.
  bool Take(char (&text)[kMessageChars]);
  // The taking thread. Messages dropped since the last call.
  uint64_t TakeDropped();

 private:
  // A slot's sequence says whose turn it is: equal to a position, free for the poster of
  // that position; one past it, holding that position's message for the taker.
  struct alignas(64) Slot {
    std::atomic<size_t> sequence{0};
    char text[kMessageChars];
  };

  std::array<Slot, kSlots> slots_;
  alignas(64) std::atomic<size_t> posted_{0};
  alignas(64) std::atomic<uint64_t> dropped_{0};
  alignas(64) size_t taken_ = 0;  // the taker's
  uint64_t droppedReported_ = 0;  // the taker's
};

}  // namespace diagnostics
