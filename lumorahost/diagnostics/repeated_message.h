// A place in the code whose message can repeat on every frame (an unknown media type,
// an empty or refused frame, a failed sync, a failing wait). Written as it stands the
// first time; after that the place writes at most once a second, whatever its text (a
// text that changes with every request, as a header's sizes do, is no exception),
// followed by the count of those left out, so that thirty frames a second, or a peer
// that varies its requests on purpose, do not become one event-log entry each and slow
// the frame path down.
#pragma once

#include <cstdint>
#include <mutex>

#include "diagnostics/log_message.h"

namespace diagnostics {

// Milliseconds from an arbitrary start.
using MillisecondClock = uint64_t (*)();
uint64_t SteadyMilliseconds();

inline constexpr uint64_t kRepeatIntervalMs = 1000;

class RepeatedMessage {
 public:
  explicit RepeatedMessage(MillisecondClock clock = SteadyMilliseconds) : clock_(clock) {}
  RepeatedMessage(const RepeatedMessage&) = delete;
  RepeatedMessage& operator=(const RepeatedMessage&) = delete;

  struct Decision {
    bool write;
    uint32_t leftOut;  // occurrences not written since the last one that was
  };
  // Decides for one occurrence at `nowMs`.
  Decision Admit(uint64_t nowMs);

  // When Admit lets it through, formats the message as LogMessageA does and writes it;
  // when occurrences were left out, "(left out N times since it was last written)\n"
  // follows the text in the same message. True when the message was written.
  bool LogA(const char* format, ...) __attribute__((format(LUMORA_PRINTF_FORMAT, 2, 3)));

 private:
  const MillisecondClock clock_;
  std::mutex mutex_;
  bool written_ = false;
  uint64_t lastWrittenMs_ = 0;
  uint32_t leftOut_ = 0;
};

}  // namespace diagnostics
