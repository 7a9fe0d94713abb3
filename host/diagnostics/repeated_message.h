// A place in the code whose message can repeat on every frame (an unknown media type,
// an empty or refused frame, a failed sync, a failing wait). Written as it stands the
// first time; after that the same text from the same place is written at most once a
// second, followed by the count of those left out, so that thirty frames a second do not
// become thirty event-log entries a second and slow the frame path down.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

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
  // Decides for one occurrence of `text` at `nowMs`. A text other than the last one
  // written is news and is written at once.
  Decision Admit(const char* text, uint64_t nowMs);

  // Formats the message as LogMessageA does and writes it when Admit lets it through;
  // when occurrences were left out, "(left out N times since it was last written)\n"
  // follows the text in the same message.
  void LogA(const char* format, ...) __attribute__((format(LUMORA_PRINTF_FORMAT, 2, 3)));

 private:
  const MillisecondClock clock_;
  std::mutex mutex_;
  bool written_ = false;
  std::string lastText_;
  uint64_t lastWrittenMs_ = 0;
  uint32_t leftOut_ = 0;
};

}  // namespace diagnostics
