// Awaiting a thread's end with a bound, and giving up on one that does not end.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "os/awaitable_thread.h"

namespace {

using std::chrono::milliseconds;
using threads::AwaitableThread;

// Checks what Start, Started and WaitFor answer before, during and after a thread's run. Two of
// the tests block the body on a promise that they fulfil themselves, so the body cannot end before
// the checks that need it running.
TEST(AwaitableThread, NothingStartedCountsAsEnded) {
  AwaitableThread thread;
  EXPECT_FALSE(thread.Started());
  EXPECT_TRUE(thread.WaitFor(milliseconds(0)));
}

TEST(AwaitableThread, ABoundRunsOutWhileTheThreadIsHeldAndTheThreadCanBeAwaitedAgain) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> runs{0};
  AwaitableThread thread;
  uint32_t error = 99;
  ASSERT_TRUE(thread.Start(
      [&] {
        released.wait();
        ++runs;
      },
      error));
  EXPECT_EQ(error, 0u);
  EXPECT_FALSE(thread.WaitFor(milliseconds(50)));
  EXPECT_TRUE(thread.Started());
  // A second thread is refused until the first has been awaited.
  EXPECT_FALSE(thread.Start([&] { ++runs; }, error));
  // Start clears error before it looks for an earlier thread, so this refusal leaves 0 and not a
  // system code.
  EXPECT_EQ(error, 0u);

  release.set_value();
  EXPECT_TRUE(thread.WaitFor(threads::kWaitWithoutBound));
  EXPECT_FALSE(thread.Started());
  // The count is 1, not 2, because the refused body was dropped and not queued.
  EXPECT_EQ(runs.load(), 1);

  ASSERT_TRUE(thread.Start([&] { ++runs; }, error));
  EXPECT_TRUE(thread.WaitFor(milliseconds(5000)));
  EXPECT_EQ(runs.load(), 2);
}

TEST(AwaitableThread, AThreadStillRunningIsLeftToRunWhenItsOwnerGoes) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> finished;
  {
    AwaitableThread thread;
    uint32_t error = 0;
    // The body outlives the thread object but not finished, which is declared outside the block.
    ASSERT_TRUE(thread.Start(
        [&finished, released] {
          released.wait();
          finished.set_value();
        },
        error));
  }
  // Released only after the destructor has returned, so a destructor that joined would hang at the
  // end of the block.
  release.set_value();
  EXPECT_EQ(finished.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

}  // namespace
