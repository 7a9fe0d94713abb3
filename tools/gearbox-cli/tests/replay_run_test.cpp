// The replay's decisions, worked out by hand from the band table and the model table for
// small logs, and checked against a log of a real session of game-sim.exe.
#include "replay_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "replay_data.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox_cli {
namespace {

// Bounds and steps as the model table gives them.
gearbox::TuningConfig Model(uint32_t lower, uint32_t step) {
  gearbox::TuningConfig config;
  // Both models share this ceiling, so a jump to the maximum brings their replays to the same
  // PrefMax whatever steps came before.
  config.pref_max_upper = 10000;
  config.pref_max_lower = lower;
  config.up_step = step;
  config.down_step = step;
  return config;
}
// One step down from 10000 gives 9804 for kestrel and 9792 for osprey.
const gearbox::TuningConfig kKestrel = Model(2350, 196);
const gearbox::TuningConfig kOsprey = Model(2500, 208);

std::vector<LoggedSample> Read(const std::string& text) {
  std::istringstream in(text);
  const TuningLog log = ReadTuningLog(in);
  EXPECT_TRUE(log.ok) << log.error.line << ": " << log.error.what;
  return log.samples;
}

constexpr Outcome kSame = Outcome::NoChange;
constexpr Outcome kSet = Outcome::Changed;

// A kestrel session, written by hand from the band table: every band, its counting and
// its wrap, a refused step and the ceiling.
const char kBandsLog[] =
    "TimeStamp,FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPUtilization,CurrentPrefMax,"
    "TargetPrefMax,Action\n"
    "0, 1,83,80,1,100,10000,9804,old_state(0)->new_state(1):action "
    "OK:before_pref_max=10000after_pref_max=9804\n"
    "100, 1,83,80,1,99,9804,9608,old_state(1)->new_state(1):action "
    "OK:before_pref_max=9804after_pref_max=9608\n"
    "200, 1,83,80,1,94,9608,9608,old_state(1)->new_state(4):NO_ACTION/NO_CHANGE\n"
    "300, 1,83,80,1,96,9608,9608,old_state(4)->new_state(20):NO_ACTION/NO_CHANGE\n"
    "400, 1,83,80,1,97,9608,9608,old_state(20)->new_state(21):NO_ACTION/NO_CHANGE\n"
    "500, 1,83,80,1,96,9608,9412,old_state(21)->new_state(20):action "
    "OK:before_pref_max=9608after_pref_max=9412\n"
    "600, 1,83,80,1,82,9412,9608,old_state(20)->new_state(7):action "
    "OK:before_pref_max=9412after_pref_max=9608\n"
    "700, 1,83,80,1,85,9608,9608,old_state(7)->new_state(60):NO_ACTION/NO_CHANGE\n"
    "800, 1,83,80,1,88,9608,9608,old_state(60)->new_state(61):NO_ACTION/NO_CHANGE\n"
    "900, 1,83,80,1,89,9608,9804,old_state(61)->new_state(60):action "
    "OK:before_pref_max=9608after_pref_max=9804\n"
    "1000, 1,83,80,1,70,9804,10000,old_state(60)->new_state(8):action "
    "OK:before_pref_max=9804after_pref_max=10000\n"
    "1100, 1,83,80,1,101,10000,10000,old_state(8)->new_state(8):NO_ACTION/NO_CHANGE\n"
    "1200, 1,83,80,1,100,10000,9804,8:ERROR:9804\n"
    "1300, 1,83,80,1,100,10000,9804,old_state(1)->new_state(1):action "
    "OK:before_pref_max=10000after_pref_max=9804\n";

// A kestrel session near the floor.
const char kFloorLog[] =
    "TimeStamp,FPS_Valid,FPS(avg),FPS(low),GPU_Valid,GPUtilization,CurrentPrefMax,"
    "TargetPrefMax,Action\n"
    "0, 1,60,50,1,100,2600,2404,old_state(0)->new_state(1):action "
    "OK:before_pref_max=2600after_pref_max=2404\n"
    "100, 1,60,50,1,100,2404,2350,old_state(1)->new_state(1):action "
    "OK:before_pref_max=2404after_pref_max=2350\n"
    "200, 1,60,50,1,100,2350,2350,old_state(1)->new_state(1):NO_ACTION/NO_CHANGE\n"
    "300, 1,60,50,1,50,2350,10000,old_state(1)->new_state(8):action "
    "OK:before_pref_max=2350after_pref_max=10000\n"
    "400, 1,60,50,1,84,10000,10000,old_state(8)->new_state(7):NO_ACTION/NO_CHANGE\n";

struct Expected {
  uint32_t oldState;
  uint32_t newState;
  Outcome outcome;
  uint32_t current;
  uint32_t target;
  // Whether the replayed decision equals the logged one in full. Equal targets are not enough: a
  // different state, outcome or starting PrefMax also makes it false.
  bool matches;
};

// Compares a replay with a table worked out by hand. The totals are not given separately but
// counted from the table's matches column, so they cannot disagree with the rows.
void ExpectReplay(const Replay& replay, const std::vector<Expected>& expected) {
  ASSERT_EQ(replay.samples.size(), expected.size());
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("sample " + std::to_string(i + 1));
    const Expected& e = expected[i];
    const Decision& d = replay.samples[i].replayed;
    EXPECT_EQ(d, (Decision{e.oldState, e.newState, e.outcome, e.current, e.target}));
    EXPECT_EQ(replay.samples[i].matches, e.matches);
    // The count goes up only for a differing row, and the postfix increment yields 0 just for the
    // first of them, whose position counted from 1 is kept. With no difference, first stays 0, the
    // value a replay must report for none.
    if (!e.matches && differing++ == 0) first = i + 1;
  }
  EXPECT_EQ(replay.differing, differing);
  EXPECT_EQ(replay.matching, expected.size() - differing);
  EXPECT_EQ(replay.firstDifference, first);
}

// Sample 13 has the same PrefMax values in log and replay, 10000 to 9804, yet differs: the log
// holds a refusal without a new state, the replay a change to state 1. Sample 14 then differs in
// its values too, 9804 to 9608 against the logged 10000 to 9804. That makes 12 matching, 2
// differing and the first difference at 13.
TEST(ReplayRun, SameConfigurationDecidesAsTheLogUpToARefusal) {
  // The refused step (sample 13) left the platform at 10000, which the log's next row
  // starts from; the replay takes its own 9804 as set and goes on from there.
  ExpectReplay(ReplayLog(kKestrel, Read(kBandsLog)), {
                                                         {0, 1, kSet, 10000, 9804, true},
                                                         {1, 1, kSet, 9804, 9608, true},
                                                         {1, 4, kSame, 9608, 9608, true},
                                                         {4, 20, kSame, 9608, 9608, true},
                                                         {20, 21, kSame, 9608, 9608, true},
                                                         {21, 20, kSet, 9608, 9412, true},
                                                         {20, 7, kSet, 9412, 9608, true},
                                                         {7, 60, kSame, 9608, 9608, true},
                                                         {60, 61, kSame, 9608, 9608, true},
                                                         {61, 60, kSet, 9608, 9804, true},
                                                         {60, 8, kSet, 9804, 10000, true},
                                                         {8, 8, kSame, 10000, 10000, true},
                                                         {8, 1, kSet, 10000, 9804, false},
                                                         {1, 1, kSet, 9804, 9608, false},
                                                     });
}

// The states are the same as under kestrel, since they follow from the utilization, but the first
// step already ends at 10000 - 208 = 9792. Sample 11 reaches 10000 like the log and still differs,
// because it starts from 9792 and not 9804. Only sample 12, which starts and stays at 10000,
// matches.
TEST(ReplayRun, AnotherModelStepsByItsOwnSizes) {
  // osprey: steps of 208; the ceiling brings both back together.
  ExpectReplay(ReplayLog(kOsprey, Read(kBandsLog)), {
                                                        {0, 1, kSet, 10000, 9792, false},
                                                        {1, 1, kSet, 9792, 9584, false},
                                                        {1, 4, kSame, 9584, 9584, false},
                                                        {4, 20, kSame, 9584, 9584, false},
                                                        {20, 21, kSame, 9584, 9584, false},
                                                        {21, 20, kSet, 9584, 9376, false},
                                                        {20, 7, kSet, 9376, 9584, false},
                                                        {7, 60, kSame, 9584, 9584, false},
                                                        {60, 61, kSame, 9584, 9584, false},
                                                        {61, 60, kSet, 9584, 9792, false},
                                                        {60, 8, kSet, 9792, 10000, false},
                                                        {8, 8, kSame, 10000, 10000, true},
                                                        {8, 1, kSet, 10000, 9792, false},
                                                        {1, 1, kSet, 9792, 9584, false},
                                                    });
}

TEST(ReplayRun, AnotherModelHoldsAtItsOwnFloor) {
  // Kestrel's second step would reach 2404 - 196 = 2208 and is held at the floor of 2350. The
  // third sample is again in the stepping-down state 1 but cannot move, so its outcome is
  // NoChange. The jump to the maximum goes from 2350 to 10000 at once, and a step up from there
  // also changes nothing.
  ExpectReplay(ReplayLog(kKestrel, Read(kFloorLog)), {
                                                         {0, 1, kSet, 2600, 2404, true},
                                                         {1, 1, kSet, 2404, 2350, true},
                                                         {1, 1, kSame, 2350, 2350, true},
                                                         {1, 8, kSet, 2350, 10000, true},
                                                         {8, 7, kSame, 10000, 10000, true},
                                                     });
  // osprey's floor is 2500: its second step down already stays there.
  ExpectReplay(ReplayLog(kOsprey, Read(kFloorLog)), {
                                                        {0, 1, kSet, 2600, 2500, false},
                                                        {1, 1, kSame, 2500, 2500, false},
                                                        {1, 1, kSame, 2500, 2500, false},
                                                        {1, 8, kSet, 2500, 10000, false},
                                                        {8, 7, kSame, 10000, 10000, true},
                                                    });
}

TEST(ReplayRun, NoSamplesNoDecisions) {
  // An empty log is valid input, and its firstDifference of 0 means none, as positions start at 1.
  const Replay replay = ReplayLog(kKestrel, {});
  EXPECT_TRUE(replay.samples.empty());
  EXPECT_EQ(replay.matching, 0u);
  EXPECT_EQ(replay.differing, 0u);
  EXPECT_EQ(replay.firstDifference, 0u);
}

// The log of a real session and the configuration selected for it.
struct RealSession {
  std::vector<LoggedSample> samples;
  gearbox::TuningConfig config;
};

std::string DataFile(const std::string& name) {
  // The directory comes from the build as a string macro. Binary mode hands the line ends over as
  // stored, so the reader and not the stream deals with any "\r\n". A file that cannot be opened
  // fails the test here and yields an empty text.
  std::ifstream file(std::string(GEARBOX_CLI_REPLAY_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << name;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

gearbox::TuningConfig LoadConfig(const std::string& name) {
  gearbox::TuningConfigState state;
  std::istringstream file(DataFile(name));
  std::ostringstream messages;
  EXPECT_TRUE(gearbox::LoadTuningConfig(state, "game-sim.exe", file, messages)) << messages.str();
  // The configuration is returned as a copy because state ends with this function. If none was
  // selected, a default one is returned, so that the test fails on its checks and does not
  // dereference null.
  return state.SelectedConfig != nullptr ? *state.SelectedConfig : gearbox::TuningConfig{};
}

TEST(ReplayRun, ARealSessionReplaysIdenticallyWithItsOwnConfiguration) {
  const std::vector<LoggedSample> samples = Read(DataFile(kRealLog));
  // Without a lower limit an empty log would pass everything below, as no sample would be compared
  // and all the counts would be 0. About 30 s at 100 ms is some 300 samples, so 200 leaves room.
  ASSERT_GE(samples.size(), 200u) << "a session of about 30 s at 100 ms a sample";
  const Replay replay = ReplayLog(LoadConfig(kRealConfig), samples);
  for (const ReplayedSample& sample : replay.samples) {
    SCOPED_TRACE("line " + std::to_string(sample.logged.line));
    // Comparing the decisions directly checks the replay's own matches flag as well, which the
    // next line expects to be true.
    EXPECT_EQ(sample.replayed, sample.logged.decision);
    EXPECT_TRUE(sample.matches);
  }
  EXPECT_EQ(replay.matching, samples.size());
  EXPECT_EQ(replay.differing, 0u);
  EXPECT_EQ(replay.firstDifference, 0u);
}

// The action a recorded step took, read from its state change alone: the bands' states are
// 8 (ceiling), 7 (up), 60/61 and 50 to 54 (counting up), 4 (hold), 30 to 34 and 20/21
// (counting down) and 1 (down); a counting band acts when it wraps.
enum class Step { Hold, Up, Down, ToMax };
// New states 8, 7 and 1 act whatever the old state was, so they are settled first. The counting
// bands need both states, because their first state is reached by entering the band as well as by
// wrapping.
Step StepOf(uint32_t oldState, uint32_t newState) {
  if (newState == 8) return Step::ToMax;
  if (newState == 7) return Step::Up;
  if (newState == 1) return Step::Down;
  // 7 to 60 enters the band and holds, 60 to 61 counts, and 61 to 60 wraps and steps up, so the
  // third sample in a row acts. The band from 50 to 54 acts on the sixth.
  if ((oldState == 61 && newState == 60) || (oldState == 54 && newState == 50)) return Step::Up;
  if ((oldState == 34 && newState == 30) || (oldState == 21 && newState == 20)) return Step::Down;
  return Step::Hold;
}

TEST(ReplayRun, ARealSessionUnderAnotherModelDiffersWhereItsStepsDo) {
  // The configuration cannot change a state, only the PrefMax each step reaches: from the
  // recorded state changes and osprey's steps, the PrefMax of each sample and whether the
  // replay's decision is the recorded one.
  const std::vector<LoggedSample> samples = Read(DataFile(kRealLog));
  const gearbox::TuningConfig osprey = LoadConfig(kOspreyConfig);
  // The arithmetic below uses 2500 and 208 as literals; if the data file held other values, the
  // test stops here and does not report every sample as wrong.
  ASSERT_EQ(osprey.pref_max_lower, 2500u);
  ASSERT_EQ(osprey.down_step, 208u);
  const Replay replay = ReplayLog(osprey, samples);
  ASSERT_EQ(replay.samples.size(), samples.size());

  // Only the starting PrefMax is taken from the log; each later one is the target computed for the
  // sample before.
  uint32_t prefMax = samples.front().decision.current;
  size_t differing = 0;
  size_t first = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    const Decision& recorded = samples[i].decision;
    // A refused row has no new state, and StepOf would take its 0 for Hold.
    ASSERT_NE(recorded.outcome, Outcome::Refused) << "the stand-in takes every PrefMax";
    SCOPED_TRACE("line " + std::to_string(samples[i].line));
    uint32_t target = prefMax;
    switch (StepOf(recorded.oldState, recorded.newState)) {
      case Step::ToMax:
        target = 10000;
        break;
      case Step::Up:
        target = std::min(prefMax + 208, 10000u);
        break;
      case Step::Down:
        // The comparison comes before the subtraction, so the unsigned value cannot wrap below
        // zero. From 2600 the step goes to 2500, and from 2709 to 2501.
        target = prefMax <= 2500 + 208 ? 2500 : prefMax - 208;
        break;
      case Step::Hold:
        break;
    }
    // The outcome depends on the PrefMax alone: a step down at the floor or up at the ceiling is
    // NoChange although the state asks for a step.
    const Decision expected{recorded.oldState, recorded.newState,
                            target == prefMax ? Outcome::NoChange : Outcome::Changed, prefMax,
                            target};
    EXPECT_EQ(replay.samples[i].replayed, expected);
    const bool matches = expected == recorded;
    EXPECT_EQ(replay.samples[i].matches, matches);
    if (!matches && differing++ == 0) first = i + 1;
    // Carrying the computed target on, not the recorded one, lets one differing step shift the
    // samples after it, as it does in the replay.
    prefMax = target;
  }
  // Guards against a session in which no step was taken, which would agree under both models and
  // prove nothing here.
  EXPECT_GT(differing, 0u) << "osprey's steps are not kestrel's";
  EXPECT_EQ(replay.differing, differing);
  EXPECT_EQ(replay.firstDifference, first);
}

}  // namespace
}  // namespace gearbox_cli
