// The thread that writes the messages of the frame threads. The worker and the processing
// thread route their messages here (RouteThreadMessages) and never wait for the event log:
// a post copies the text into the queue and sets this thread's wake event. This thread
// writes each message in order; when the queue was full and messages were dropped, it says
// how many right after the ones it kept. Its stop writes everything still queued.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "diagnostics/log_message.h"
#include "diagnostics/message_queue.h"
#include "os/awaitable_thread.h"
#include "os/event.h"

namespace diagnostics {

// Written after the messages kept when others were dropped.
inline constexpr char kDroppedMessagesFormat[] =
    "%llu diagnostic messages of the frame threads were dropped: their queue was full.\n";

class QueuedMessageWriter final : public MessagePoster {
 public:
  QueuedMessageWriter();
  // Stops, waiting a while for the writing of what is queued.
  ~QueuedMessageWriter();
  QueuedMessageWriter(const QueuedMessageWriter&) = delete;
  QueuedMessageWriter& operator=(const QueuedMessageWriter&) = delete;

  // Starts the writing thread, also again after a stop; false, with the system's reason
  // in `error`, when it cannot be started or its wake event could not be made (the
  // messages posted are then written by Stop).
  bool Start(uint32_t& error);
  // Any thread: queues the text and wakes the writing thread; never waits.
  void Post(const char* text) override;
  // Writes every message still queued (and the count of those dropped), then ends the
  // thread. True when the thread has ended within `bound`.
  bool Stop(std::chrono::milliseconds bound = threads::kOwnerEndWait);

 private:
  void WriteQueued();

  MessageQueue queue_;
  kernel::Event wake_;
  std::atomic<bool> stopping_{false};
  threads::AwaitableThread thread_;  // last: it starts once everything above is set
};

// Routes the calling thread's messages to `writer` for the life of the scope; null leaves
// them written on the thread.
class RoutedMessages {
 public:
  explicit RoutedMessages(MessagePoster* poster) { RouteThreadMessages(poster); }
  ~RoutedMessages() { RouteThreadMessages(nullptr); }
  RoutedMessages(const RoutedMessages&) = delete;
  RoutedMessages& operator=(const RoutedMessages&) = delete;
};

}  // namespace diagnostics
