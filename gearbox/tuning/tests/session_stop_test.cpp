// The monitor between a session and the console events that end its process: a sleep cut
// short, a wait for the teardown, and the budget of that wait.
#include "tuning/session_stop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace gearbox {
namespace {

using std::chrono::hours;
using std::chrono::milliseconds;

TEST(SessionStop, WithoutASessionEndNowReturnsAtOnceAndRequestsNothing) {
  SessionStop stop;
  std::atomic<bool> exitRequested{false};
  EXPECT_TRUE(stop.EndNow(exitRequested, hours(1)));
  EXPECT_FALSE(exitRequested.load());
}

// A sleep of an hour that EndNow does not cut short hangs the test.
TEST(SessionStop, EndNowCutsTheSleepShortAndWaitsForTheTeardown) {
  SessionStop stop;
  std::atomic<bool> exitRequested{false};
  std::atomic<bool> tornDown{false};
  stop.Begin();
  std::thread session([&] {
    stop.SleepPeriod(hours(1));
    tornDown.store(true);
    stop.Finish();
  });
  EXPECT_TRUE(stop.EndNow(exitRequested, hours(1)));
  EXPECT_TRUE(exitRequested.load());
  EXPECT_TRUE(tornDown.load()) << "EndNow returned before the teardown had ended";
  session.join();
}

TEST(SessionStop, EndNowGivesUpAfterItsBudget) {
  SessionStop stop;
  std::atomic<bool> exitRequested{false};
  stop.Begin();
  EXPECT_FALSE(stop.EndNow(exitRequested, milliseconds(20)));
  EXPECT_TRUE(exitRequested.load());
  stop.Finish();
  EXPECT_TRUE(stop.EndNow(exitRequested, hours(1))) << "the session has ended";
}

}  // namespace
}  // namespace gearbox
