// The repeat rule of the frame path's messages.
#include "diagnostics/repeated_message.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>

namespace diagnostics {

uint64_t SteadyMilliseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Unsigned subtraction makes a clock that steps back look like a long gap, so the message is
// written. After a write at 5000, a call at 5033 is left out and one at 6000 is written with a
// count of 1.
RepeatedMessage::Decision RepeatedMessage::Admit(uint64_t nowMs) {
  std::lock_guard lock(mutex_);
  if (written_ && nowMs - lastWrittenMs_ < kRepeatIntervalMs) {
    // Stops at the maximum, since wrapping to 0 would read as nothing left out.
    if (leftOut_ != UINT32_MAX) ++leftOut_;
    return {false, leftOut_};
  }
  // Copied before the reset below, so the caller gets the count that this write closes.
  const Decision decision{true, leftOut_};
  written_ = true;
  lastWrittenMs_ = nowMs;
  leftOut_ = 0;
  return decision;
}

bool RepeatedMessage::LogA(const char* format, ...) {
  // The decision needs no text, so an occurrence left out costs no formatting.
  const Decision decision = Admit(clock_());
  if (!decision.write) return false;
  char text[kMessageChars];
  va_list args;
  va_start(args, format);
  FormatMessageA(text, format, args);
  va_end(args);
  if (decision.leftOut == 0) {
    WriteMessageA(text);
    return true;
  }
  char counted[kMessageChars + 64];
  std::snprintf(counted, sizeof counted, "%s(left out %u times since it was last written)\n", text,
                static_cast<unsigned>(decision.leftOut));
  // Holds text and count together to the same 511 characters as other messages.
  counted[kMessageChars - 1] = '\0';
  WriteMessageA(counted);
  return true;
}

}  // namespace diagnostics
