// Named events: reset modes, time-outs, lookup by name, and two threads meeting.
#include "os/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "os/shared_region.h"
#include "os/system_error.h"

namespace kernel {
namespace {

// Exercises named and unnamed events through their public calls, mostly with a zero time-out so
// that a wait reports the present state without blocking. The tests cover both reset modes, two
// objects sharing one event by name, the life of a name, and names contested between events and
// regions. The last one runs a request and reply exchange between two threads. UniqueName gives
// each test fresh names, so that none meets an object of another.
std::string UniqueName(const char* stem) {
  // One counter serves all stems, so even two calls with the same stem differ: the first might end
  // in .0 and the next in .1.
  static std::atomic<int> counter{0};
  return std::string("Local\\LumoraTest.") + stem + "." + std::to_string(counter++);
}

TEST(Event, AutoResetReleasesOneWaitThenTimesOut) {
  Event event = Event::Create(UniqueName("auto"), EventReset::Auto);
  ASSERT_TRUE(event);
  EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);
  ASSERT_TRUE(event.Set());
  EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
  // The wait before this one used up the signal, which is what auto reset means.
  EXPECT_EQ(event.Wait(0), WaitResult::TimedOut);
}

TEST(Event, ManualResetStaysSetUntilReset) {
  Event event = Event::Create(UniqueName("manual"), EventReset::Manual, true);
  ASSERT_TRUE(event);
  EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
  // A second successful wait shows that the first did not clear the event.
  EXPECT_EQ(event.Wait(0), WaitResult::Signaled);
  ASSERT_TRUE(event.Reset());
  EXPECT_EQ(event.Wait(10), WaitResult::TimedOut);
}

TEST(Event, SecondCreateOpensTheSameEvent) {
  const std::string name = UniqueName("twice");
  Event first = Event::Create(name, EventReset::Auto);
  Event second = Event::Create(name, EventReset::Auto);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_FALSE(first.AlreadyExisted());
  EXPECT_TRUE(second.AlreadyExisted());
  // Set through one object and awaited through the other, which proves that both refer to the same
  // event.
  first.Set();
  EXPECT_EQ(second.Wait(0), WaitResult::Signaled);
}

TEST(Event, UnnamedEventsAreEachTheirOwn) {
  Event first = Event::CreateUnnamed(EventReset::Manual);
  Event second = Event::CreateUnnamed(EventReset::Manual);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second.AlreadyExisted());
  first.Set();
  EXPECT_EQ(first.Wait(0), WaitResult::Signaled);
  EXPECT_EQ(first.Wait(0), WaitResult::Signaled);
  // Setting first must not reach second, although neither has a name to tell them apart.
  EXPECT_EQ(second.Wait(0), WaitResult::TimedOut);
}

TEST(Event, OpenFindsOnlyLiveEvents) {
  const std::string name = UniqueName("open");
  EXPECT_EQ(Event::Open(name).Error(), kErrorFileNotFound);
  {
    Event owner = Event::Create(name, EventReset::Auto);
    Event opened = Event::Open(name);
    ASSERT_TRUE(opened);
    opened.Set();
    EXPECT_EQ(owner.Wait(0), WaitResult::Signaled);
  }
  // Both holders went with the block above, so nothing keeps the name bound any more.
  Event afterClose = Event::Open(name);
  EXPECT_FALSE(afterClose);
  EXPECT_EQ(afterClose.Error(), kErrorFileNotFound);
}

// Events and regions share one namespace: a name that a live object of one kind holds
// cannot be created as the other kind, and is free again once that object is gone.
TEST(Event, ANameHeldByARegionIsNoEventAndANameHeldByAnEventIsNoRegion) {
  const std::string name = UniqueName("kinds");
  {
    SharedRegion region = SharedRegion::Create(name, 64);
    ASSERT_TRUE(region);
    const Event event = Event::Create(name, EventReset::Auto);
    EXPECT_FALSE(event);
    // AlreadyExisted() speaks only of an event found under the name; a name held by another kind
    // is reported as an invalid handle instead.
    EXPECT_FALSE(event.AlreadyExisted());
    EXPECT_EQ(event.Error(), kErrorInvalidHandle);
  }
  {
    // The region ended with its block, so the same name can now become an event.
    const Event event = Event::Create(name, EventReset::Auto);
    ASSERT_TRUE(event);
    EXPECT_FALSE(event.AlreadyExisted());
    const SharedRegion region = SharedRegion::Create(name, 64);
    EXPECT_FALSE(region);
    EXPECT_FALSE(region.AlreadyExisted());
    EXPECT_EQ(region.Error(), kErrorInvalidHandle);
  }
  // The event has gone in its turn, which frees the name for a region again.
  EXPECT_TRUE(SharedRegion::Create(name, 64));
}

TEST(Event, DefaultEventFailsEveryOperation) {
  Event none;
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.Set());
  EXPECT_EQ(none.Wait(0), WaitResult::Failed);
}

// A requester and an answerer meet through a named region and two auto-reset events,
// each knowing only the names.
TEST(Event, TwoThreadsMeetThroughNamedEventsAndRegion) {
  const std::string regionName = UniqueName("region");
  const std::string requestName = UniqueName("request");
  const std::string replyName = UniqueName("reply");
  constexpr uint32_t kRounds = 200;

  SharedRegion region = SharedRegion::Create(regionName, sizeof(uint32_t));
  Event request = Event::Create(requestName, EventReset::Auto);
  Event reply = Event::Create(replyName, EventReset::Auto);
  // Checked before the thread starts, because a failed ASSERT returns from the test and a joinable
  // std::thread must not be destroyed.
  ASSERT_TRUE(region && request && reply);

  std::thread answerer([&] {
    SharedRegion view = SharedRegion::Open(regionName, sizeof(uint32_t));
    Event requests = Event::Open(requestName);
    Event replies = Event::Open(replyName);
    auto* word = static_cast<volatile uint32_t*>(view.data());
    for (uint32_t i = 0; i < kRounds; ++i) {
      // The bound lets this thread end if the requester stops early, so the join below cannot wait
      // forever.
      if (requests.Wait(10000) != WaitResult::Signaled) return;
      *word = *word * 2 + 1;
      // Set only after the answer is written, since the requester reads the word as soon as this
      // wakes it.
      replies.Set();
    }
  });

  auto* word = static_cast<volatile uint32_t*>(region.data());
  uint32_t answered = 0;
  for (uint32_t i = 0; i < kRounds; ++i) {
    *word = i;
    request.Set();
    // Leaves the loop instead of asserting, so that the join is still reached; the missing answers
    // then show up in the count.
    if (reply.Wait(10000) != WaitResult::Signaled) break;
    // For i = 5 the answerer turns 5 into 11; a word it has not touched would still read 5 and not
    // be counted.
    if (*word == i * 2 + 1) ++answered;
  }
  answerer.join();
  EXPECT_EQ(answered, kRounds);
}

}  // namespace
}  // namespace kernel
