// The writer of the frame threads' messages.
#include "diagnostics/queued_message_writer.h"

#include <cstdio>

namespace diagnostics {

QueuedMessageWriter::QueuedMessageWriter()
    : wake_(kernel::Event::CreateUnnamed(kernel::EventReset::Auto)) {}

QueuedMessageWriter::~QueuedMessageWriter() { Stop(); }

bool QueuedMessageWriter::Start(uint32_t& error) {
  // Without its wake event the thread's wait would fail at once, every time: it would spin.
  if (!wake_) {
    error = wake_.Error();
    return false;
  }
  stopping_.store(false);
  return thread_.Start(
      [this] {
        while (!stopping_.load()) {
          wake_.Wait(kernel::kWaitForever);
          WriteQueued();
        }
      },
      error);
}

void QueuedMessageWriter::Post(const char* text) {
  queue_.Post(text);
  wake_.Set();
}

bool QueuedMessageWriter::Stop(std::chrono::milliseconds bound) {
  stopping_.store(true);
  wake_.Set();
  const bool ended = thread_.WaitFor(bound);
  // The thread's last turn may have begun before the last posts; with the thread gone
  // (or never started) this is the only taker.
  if (ended) WriteQueued();
  return ended;
}

void QueuedMessageWriter::WriteQueued() {
  char text[kMessageChars];
  while (queue_.Take(text)) WriteMessageHereA(text);
  if (const uint64_t dropped = queue_.TakeDropped()) {
    std::snprintf(text, sizeof text, kDroppedMessagesFormat,
                  static_cast<unsigned long long>(dropped));
    WriteMessageHereA(text);
  }
}

}  // namespace diagnostics
