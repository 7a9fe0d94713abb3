// The queue and writer of the frame threads' messages: a thread that posts never waits for
// the event log, nothing is lost silently when the queue is full, and everything queued
// is written by the stop.
#include "diagnostics/queued_message_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/message_queue.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"

namespace diagnostics {
namespace {

using testing::DiagnosticModeScope;
using testing::RecordingEventLog;

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring DroppedLine(unsigned long long count) {
  char text[kMessageChars];
  std::snprintf(text, sizeof text, kDroppedMessagesFormat, count);
  return Wide(text);
}

TEST(MessageQueue, KeepsOrderCutsLongTextsAndCountsWhatAFullQueueDrops) {
  MessageQueue queue;
  const std::string longText(700, 'x');
  EXPECT_TRUE(queue.Post(longText.c_str()));
  for (size_t i = 1; i < MessageQueue::kSlots; ++i)
    EXPECT_TRUE(queue.Post(std::to_string(i).c_str()));
  EXPECT_FALSE(queue.Post("one too many"));
  EXPECT_FALSE(queue.Post("two too many"));

  char text[kMessageChars];
  ASSERT_TRUE(queue.Take(text));
  EXPECT_EQ(std::string(text), longText.substr(0, kMessageChars - 1));
  // A slot taken is free again.
  EXPECT_TRUE(queue.Post("after"));
  for (size_t i = 1; i < MessageQueue::kSlots; ++i) {
    ASSERT_TRUE(queue.Take(text));
    EXPECT_EQ(std::string(text), std::to_string(i));
  }
  ASSERT_TRUE(queue.Take(text));
  EXPECT_EQ(std::string(text), "after");
  EXPECT_FALSE(queue.Take(text));
  EXPECT_EQ(queue.TakeDropped(), 2u);
  EXPECT_EQ(queue.TakeDropped(), 0u);
}

TEST(QueuedMessageWriter, APosterNeverWaitsForTheLogAndWhatAFullQueueDropsIsCounted) {
  DiagnosticModeScope mode{1};
  RecordingEventLog log;
  // The writer's first entry holds the writing thread inside the event log until released.
  std::promise<void> entered;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  log.OnText(L"first\n", [&] {
    entered.set_value();
    released.wait();
  });
  QueuedMessageWriter writer;
  uint32_t error = 0;
  ASSERT_TRUE(writer.Start(error)) << error;

  std::promise<void> posted;
  std::future<void> enteredFuture = entered.get_future();
  std::thread poster([&] {
    RoutedMessages routed(&writer);
    LogMessageA("first\n");
    enteredFuture.wait();
    // The writer holds "first": the queue has every slot free, and 100 posts fill it.
    for (int i = 0; i < 100; ++i) LogMessageA("message %d\n", i);
    posted.set_value();
  });
  // A poster that waited for the log would still be in its first message.
  const bool postedWhileHeld =
      posted.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  release.set_value();
  poster.join();
  ASSERT_TRUE(postedWhileHeld);
  ASSERT_TRUE(writer.Stop());

  std::vector<std::wstring> expected{L"first\n"};
  for (size_t i = 0; i < MessageQueue::kSlots; ++i)
    expected.push_back(Wide("message " + std::to_string(i) + "\n"));
  expected.push_back(DroppedLine(100 - MessageQueue::kSlots));
  EXPECT_EQ(log.Texts(), expected);
}

TEST(QueuedMessageWriter, TheStopWritesWhatIsStillQueued) {
  // No writing thread: every message waits in the queue until the stop.
  DiagnosticModeScope mode{1};
  RecordingEventLog log;
  QueuedMessageWriter writer;
  {
    RoutedMessages routed(&writer);
    LogMessageA("one\n");
    LogMessageA("two\n");
    EXPECT_TRUE(log.Texts().empty());
  }
  // Outside the route, the thread writes its own messages again.
  LogMessageA("own\n");
  EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"own\n"}));
  ASSERT_TRUE(writer.Stop());
  EXPECT_EQ(log.Texts(), (std::vector<std::wstring>{L"own\n", L"one\n", L"two\n"}));
}

TEST(QueuedMessageWriter, PostersOnManyThreadsLoseNothingUncounted) {
  DiagnosticModeScope mode{1};
  RecordingEventLog log;
  QueuedMessageWriter writer;
  uint32_t error = 0;
  ASSERT_TRUE(writer.Start(error)) << error;
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&writer, t] {
      RoutedMessages routed(&writer);
      for (int i = 0; i < kEach; ++i) LogMessageA("%d %d\n", t, i);
    });
  }
  for (std::thread& poster : posters) poster.join();
  ASSERT_TRUE(writer.Stop());

  // Each thread's messages in its own order, none twice; the rest counted as dropped.
  int next[kThreads] = {};
  unsigned long long written = 0, dropped = 0;
  for (const std::wstring& text : log.Texts()) {
    const std::string narrow(text.begin(), text.end());
    int t = 0, i = 0;
    unsigned long long count = 0;
    if (std::sscanf(narrow.c_str(), "%d %d\n", &t, &i) == 2 &&
        narrow.find("dropped") == std::string::npos) {
      ASSERT_GE(t, 0);
      ASSERT_LT(t, kThreads);
      EXPECT_GT(i, next[t] - 1) << narrow;
      next[t] = i + 1;
      ++written;
    } else {
      ASSERT_EQ(std::sscanf(narrow.c_str(), "%llu", &count), 1) << narrow;
      ASSERT_EQ(text, DroppedLine(count));
      dropped += count;
    }
  }
  EXPECT_EQ(written + dropped, static_cast<unsigned long long>(kThreads * kEach));
}

}  // namespace
}  // namespace diagnostics
