// The threads' costs: the /proc texts as the kernel writes them, the difference of two
// readings with threads that start, end or reuse an id, the saved form, and this
// process's own threads read while they wait and while they work.
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>

#include "thread_costs.h"

namespace thread_costs {
namespace {

// The parsers are given literal texts, and a missing or malformed field must give no value rather
// than zero. The difference is checked on short hand-made readings whose totals can be worked out
// on paper, and the saved form by a round trip. The last test alone reads the running system, so
// it expects lower bounds for switches and time; its flags keep the probe thread named before the
// first reading and alive until after the second.
TEST(ThreadCostsParsing, TheSwitchesComeFromTheirTwoLinesOfTheStatus) {
  const char status[] =
      "Name:\tlumorahost.exe\nState:\tS (sleeping)\nTgid:\t23078\nvoluntary_ctxt_switches:\t1181\n"
      "nonvoluntary_ctxt_switches:\t3\n";
  const auto switches = ParseSwitches(status);
  ASSERT_TRUE(switches.has_value());
  EXPECT_EQ(switches->voluntary, 1181u);
  EXPECT_EQ(switches->involuntary, 3u);
  // A line whose name only begins with the one looked for is another field.
  const auto longer = ParseSwitches(
      "voluntary_ctxt_switches_x:\t5\nvoluntary_ctxt_switches:\t7\nnonvoluntary_ctxt_switches: "
      "1\n");
  ASSERT_TRUE(longer.has_value());
  EXPECT_EQ(longer->voluntary, 7u);
  EXPECT_EQ(longer->involuntary, 1u);

  struct Case {
    const char* what;
    const char* status;
  };
  // Each case breaks one requirement: both lines must be present under their exact names and hold
  // a number, since half a result would pass for a thread that never switched.
  const Case missing[] = {
      {"no involuntary line", "voluntary_ctxt_switches:\t5\n"},
      {"no voluntary line", "nonvoluntary_ctxt_switches:\t5\n"},
      {"a longer name only", "voluntary_ctxt_switches_x:\t5\nnonvoluntary_ctxt_switches:\t1\n"},
      {"no number", "voluntary_ctxt_switches:\t\nnonvoluntary_ctxt_switches:\t1\n"},
      {"nothing", ""},
  };
  for (const Case& c : missing) EXPECT_FALSE(ParseSwitches(c.status).has_value()) << c.what;
}

TEST(ThreadCostsParsing, TheTimeIsTheSchedstatsFirstFieldOrTheStatsTicks) {
  EXPECT_EQ(ParseSchedstatNs("529502697 29805 17\n"), 529502697u);
  EXPECT_FALSE(ParseSchedstatNs("").has_value());
  EXPECT_FALSE(ParseSchedstatNs("x 1 2\n").has_value());
  // The name may hold blanks and parentheses: the fields count from the last ')'.
  const char stat[] = "23078 (a (b) c) S 1 2 3 4 5 6 7 8 9 10 51 7 0 0 20 0 9 0\n";
  // After the last ')' the S is field 3, so 51 is field 14 and 7 is field 15. At 100 ticks a
  // second a tick is 10000000 ns, which makes 580000000 ns.
  EXPECT_EQ(ParseStatNs(stat, 100), (51u + 7u) * 10000000u);
  // Without a ')' there is no place to count from; the next text has one but ends at field 6. Both
  // are refused.
  EXPECT_FALSE(ParseStatNs("23078 lumora S 1 2", 100).has_value());
  EXPECT_FALSE(ParseStatNs("23078 (x) S 1 2 3\n", 100).has_value());
  // A rate of zero has to be refused before it is used as a divisor.
  EXPECT_FALSE(ParseStatNs(stat, 0).has_value());
}

TEST(ThreadCostsReadings, TheDifferenceCountsEachThreadSinceTheFirstReading) {
  const std::vector<ThreadCost> before = {
      {10, "main", 100, 5, 1000}, {11, "koexp_frames", 7, 1, 500}, {12, "gone", 3, 0, 50}};
  const std::vector<ThreadCost> after = {{10, "main", 130, 6, 4000},
                                         {11, "koexp_frames", 9, 1, 900},
                                         {13, "new", 4, 2, 70},
                                         // A smaller count than before: the id was reused.
                                         {14, "reused", 1, 0, 10}};
  // Id 14 had 50 switches and 5000 ns earlier but shows 1 and 10 later, so its later counts must
  // be taken whole, not subtracted.
  const std::vector<ThreadCost> reused = {{14, "old", 50, 0, 5000}};
  std::vector<ThreadCost> first = before;
  first.insert(first.end(), reused.begin(), reused.end());

  const Totals rest =
      Between(first, after, [](const ThreadCost& t) { return t.name != "koexp_frames"; });
  // Threads 10, 13 and 14 of the second reading are counted. Only 10 is a difference: 130 - 100 =
  // 30 voluntary, 6 - 5 = 1 involuntary and 4000 - 1000 = 3000 ns.
  EXPECT_EQ(rest.threads, 3u);
  EXPECT_EQ(rest.voluntary, 30u + 4u + 1u);
  EXPECT_EQ(rest.involuntary, 1u + 2u);
  EXPECT_EQ(rest.Switches(), 38u);
  EXPECT_EQ(rest.cpuNs, 3000u + 70u + 10u);
  // The started ones are 13, which is new, and 14, whose id was reused. Only 12 counts as ended:
  // the earlier holder of 14 is not added.
  EXPECT_EQ(rest.started, 2u);
  EXPECT_EQ(rest.ended, 1u);

  const Totals apart =
      Between(first, after, [](const ThreadCost& t) { return t.name == "koexp_frames"; });
  EXPECT_EQ(apart.threads, 1u);
  EXPECT_EQ(apart.voluntary, 2u);
  EXPECT_EQ(apart.involuntary, 0u);
  EXPECT_EQ(apart.cpuNs, 400u);
  EXPECT_EQ(apart.started + apart.ended, 0u);
}

TEST(ThreadCostsReadings, ASavedReadingComesBackAsItWas) {
  // The second name holds a blank, which survives because the name is the last item of its line.
  const std::vector<ThreadCost> threads = {{10, "wine_sechost_se", 1181, 3, 51304121},
                                           {23080, "Web Content", 0, 0, 0}};
  const auto back = Parse(Format(threads));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  for (size_t i = 0; i < threads.size(); ++i) {
    EXPECT_EQ((*back)[i].tid, threads[i].tid);
    EXPECT_EQ((*back)[i].name, threads[i].name);
    EXPECT_EQ((*back)[i].voluntary, threads[i].voluntary);
    EXPECT_EQ((*back)[i].involuntary, threads[i].involuntary);
    EXPECT_EQ((*back)[i].cpuNs, threads[i].cpuNs);
  }
  // An empty text is a valid reading of no threads, unlike a malformed line.
  EXPECT_TRUE(Parse("").has_value());
  // In turn: no name after the numbers, no closing newline, an id that is no number, and a name
  // where the fourth number belongs.
  for (const char* text : {"10 1 2 3\n", "10 1 2 3 name", "x 1 2 3 name\n", "10 1 2 name\n"}) {
    EXPECT_FALSE(Parse(text).has_value()) << text;
  }
}

// A thread of this process named for the test, which wakes a known number of times and
// then works for a while: its reading shows at least those wake-ups and that time.
TEST(ThreadCostsReadings, ThisProcesssThreadsShowTheirWakeUpsAndTheirWork) {
  constexpr int kWakeUps = 20;
  constexpr auto kWork = std::chrono::milliseconds(60);
  std::mutex mutex;
  std::condition_variable changed;
  // Guarded by the mutex; the main thread raises it by one for each wake-up.
  int turn = 0;
  std::atomic<bool> named{false}, woken{false}, worked{false}, done{false};
  std::thread worker([&] {
    pthread_setname_np(pthread_self(), "costs_probe");
    named.store(true);
    std::unique_lock lock(mutex);
    for (int seen = 0; seen < kWakeUps; ++seen) {
      // The worker blocks until turn passes the number it has seen. Were turn already ahead, wait
      // would return without blocking and no voluntary switch would be added.
      changed.wait(lock, [&] { return turn > seen; });
    }
    woken.store(true);
    lock.unlock();
    timespec start{}, now{};
    // This clock runs only while the thread itself does, so on a busy machine the loop still uses
    // the full 60 ms of processor time that is expected below.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    do {
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    } while ((now.tv_sec - start.tv_sec) * 1000000000ll + (now.tv_nsec - start.tv_nsec) <
             std::chrono::nanoseconds(kWork).count());
    // The worker then stays alive until done is set, because an ended thread has no entry under
    // /proc and the second reading would miss it.
    worked.store(true);
    while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  while (!named.load()) std::this_thread::yield();
  const auto probe = [](const ThreadCost& t) { return t.name == "costs_probe"; };
  const std::vector<ThreadCost> first = ReadProcess(getpid());
  ASSERT_FALSE(first.empty());
  for (int i = 1; i <= kWakeUps; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // the worker waits again
    std::lock_guard lock(mutex);
    // Changed under the lock, so the worker cannot miss the notification between testing turn and
    // going to sleep.
    turn = i;
    changed.notify_all();
  }
  while (!worked.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const Totals totals = Between(first, ReadProcess(getpid()), probe);
  // Set only after the second reading, and before the join, which would otherwise wait forever.
  done.store(true);
  worker.join();
  EXPECT_TRUE(woken.load());
  EXPECT_EQ(totals.threads, 1u);
  // At least, not exactly: the worker's sleeps while it waits for done add switches of their own.
  EXPECT_GE(totals.voluntary, static_cast<uint64_t>(kWakeUps));
  EXPECT_GE(totals.cpuNs, static_cast<uint64_t>(std::chrono::nanoseconds(kWork).count()));
  EXPECT_EQ(totals.started + totals.ended, 0u);
  // There is no /proc/-1/task, and a directory that cannot be opened gives an empty list.
  EXPECT_TRUE(ReadProcess(-1).empty());
}

}  // namespace
}  // namespace thread_costs
