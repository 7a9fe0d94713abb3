// The raised priority reaches the calling thread and no other.
#include "os/thread_priority.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(ThreadPriority, OnlyTheCallingThreadIsRaised) {
  // Whatever the test runs at (a run under `nice` starts below normal).
  const int before = threads::CurrentThreadPriority();
  uint32_t error = 0;
  int raised = 0;
  std::thread worker([&] {
    error = threads::RaiseCurrentThreadPriority();
    raised = threads::CurrentThreadPriority();
  });
  worker.join();
  if (threads::PriorityRightMissing(error)) {
    EXPECT_EQ(raised, before);
    GTEST_SKIP() << "the system refuses to raise a thread's priority here (" << error << ")";
  }
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(raised, threads::kRaisedPriority);
  EXPECT_EQ(threads::CurrentThreadPriority(), before) << "a thread that did not ask was raised";
}

}  // namespace
