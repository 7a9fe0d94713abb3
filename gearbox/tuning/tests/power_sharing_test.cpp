// The tuning controller: decisions applied to PrefMax within the model's bounds, and the
// CSV log of every decision.
#include "tuning/power_sharing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "power/platform_commands.h"
#include "tuning/csv_log.h"
#include "tuning/tests/tuning_fixtures.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;
using testing::FixedClock;
using testing::LoadedPlatform;
using testing::TemporaryWorkingFolder;

GpuRecord Gpu(double utilization, bool valid = true) {
  GpuRecord gpu{};
  gpu.gpu_utilization = utilization;
  gpu.gpu_valid = valid ? 1 : 0;
  return gpu;
}

FpsRecord Fps(double average, double low, bool valid = true) {
  FpsRecord fps{};
  fps.fps_avg = average;
  fps.fps_low = low;
  fps.fps_valid = valid ? 1 : 0;
  return fps;
}

// A controller with the kestrel entry loaded, commanding the platform through `nexa`.
struct Controller {
  // LoadConfig takes the entry through the global TuningState, so the pointer is set for that one
  // call and cleared again: config dies with this object, and a selection left behind would
  // dangle. Building the fixture prints the clock's tick, so a test that reads the console creates
  // its CapturedConsole first.
  Controller(const NexaInterface& nexa, FixedClock& clock) : powerSharing(nexa, clock) {
    TuningState.SelectedConfig = &config;
    powerSharing.LoadConfig();
    TuningState.SelectedConfig = nullptr;
  }
  TuningConfig config = testing::KestrelConfig();
  PowerSharing powerSharing;
};

// Counts the PrefMax writes sent to the library, which tells a skipped command from one that wrote
// the same value.
int Sets(const testing::FakeLibrary& library) {
  return library.Count(std::string("Execute ") + kCmdSetPrefMax);
}

TEST(PowerSharing, PrintsItsStartTickAndCopiesTheSelectedEntry) {
  FixedClock clock;
  clock.ticks = 123456;
  CapturedConsole console;
  const NexaInterface noLibrary{};
  Controller controller(noLibrary, clock);
  EXPECT_EQ(console.Out(), "123456\n");
  EXPECT_EQ(controller.powerSharing.Config().pref_max_lower, 2350u);
  EXPECT_EQ(controller.powerSharing.State(), 0u);
}

TEST(PowerSharing, StepsPrefMaxByTheBandOfEachSample) {
  // A step is 196 either way: 5000 goes to 4804 at 100 and to 5196 at 82. Results are clamped to
  // 2350 and 10000: 9900 + 196 = 10096 becomes 10000, and 2400 - 196 = 2204 becomes 2350. From
  // 2200 a step down therefore raises the limit to 2350. The values -3, 101 and 1e300 go to the
  // ceiling; 1e300 fits no integer type, so it cannot simply be truncated like 79.9.
  const struct {
    double utilization;
    uint32_t prefMax;
    uint32_t expectedPrefMax;
    uint32_t expectedState;
  } kCases[] = {
      {79.9, 5000, 10000, 8},                           // truncated to 79: to the ceiling
      {100.0, 5000, 4804, 1},  {100.5, 5000, 4804, 1},  // truncated to 100
      {101.0, 5000, 10000, 8}, {82.0, 5000, 5196, 7},
      {82.0, 9900, 10000, 7},  // not above the ceiling
      {99.0, 2400, 2350, 1},   // not below the floor
      {99.0, 2200, 2350, 1},   // below the floor a step down lands on it
      {82.0, 2200, 2396, 7},   // and a step up from there is a plain step
      {-3.0, 5000, 10000, 8},  {1e300, 5000, 10000, 8},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.utilization);
    LoadedPlatform platform;
    platform.library.prefMax = c.prefMax;
    FixedClock clock;
    CapturedConsole console;
    Controller controller(platform.session.Interface(), clock);
    const FpsRecord fps = Fps(60, 50);
    EXPECT_EQ(controller.powerSharing.action(42, Gpu(c.utilization), &fps, "0"), 0);
    EXPECT_EQ(platform.library.prefMax, c.expectedPrefMax);
    EXPECT_EQ(controller.powerSharing.State(), c.expectedState);
  }
}

// Clamping makes the first two rows no-ops: a step up from 10000 and a step down from 2350 land
// where they began. The text still shows the state moving from 3 to 4 although no command is sent.
TEST(PowerSharing, SendsNothingWhenTheTargetIsTheCurrentValue) {
  const struct {
    TuningAction action;
    uint32_t current;
  } kCases[] = {
      {ACTION_UP, 10000}, {ACTION_DOWN, 2350}, {ACTION_HOLD, 5000}, {ACTION_TO_MAX, 10000}};
  for (const auto& c : kCases) {
    LoadedPlatform platform;
    FixedClock clock;
    CapturedConsole console;
    Controller controller(platform.session.Interface(), clock);
    uint32_t target = 0;
    EXPECT_EQ(controller.powerSharing.ApplyAction(42, 3, 4, c.current, target, c.action),
              "old_state(3)->new_state(4):NO_ACTION/NO_CHANGE");
    EXPECT_EQ(target, c.current);
    EXPECT_EQ(Sets(platform.library), 0);
  }
}

TEST(PowerSharing, DescribesAnAppliedAndARefusedChange) {
  LoadedPlatform platform;
  FixedClock clock;
  CapturedConsole console;
  Controller controller(platform.session.Interface(), clock);
  uint32_t target = 0;
  // One step down: 5000 - 196 = 4804. There is no separator between the old value and the word
  // after, and the same text ends a row of the CSV log.
  EXPECT_EQ(controller.powerSharing.ApplyAction(42, 34, 30, 5000, target, ACTION_DOWN),
            "old_state(34)->new_state(30):action OK:before_pref_max=5000after_pref_max=4804");
  EXPECT_EQ(target, 4804u);

  // From here the library refuses the set command. The target is still filled with 10000, so it
  // tells what was asked for and not what is in force.
  platform.library.commandStatus[kCmdSetPrefMax] = 6;
  EXPECT_EQ(controller.powerSharing.ApplyAction(42, 1, 8, 5000, target, ACTION_TO_MAX),
            "1:ERROR:10000");
  EXPECT_EQ(target, 10000u);
}

TEST(PowerSharing, AnUnreadablePrefMaxFailsTheStepAndKeepsTheState) {
  LoadedPlatform platform;
  // At 99 a good read would lead to state 1, so the 0 checked below shows that a failed read
  // leaves the state alone. The sampling loop ends on the -1.
  platform.library.commandStatus[kCmdGetPrefMax] = 9;
  FixedClock clock;
  CapturedConsole console;
  Controller controller(platform.session.Interface(), clock);
  const FpsRecord fps = Fps(60, 50);
  EXPECT_EQ(controller.powerSharing.action(42, Gpu(99), &fps, "0"), -1);
  EXPECT_EQ(console.Err(), "failed to GetPlatformPrefMax\n");
  EXPECT_EQ(controller.powerSharing.State(), 0u);
}

TEST(PowerSharing, AnInvalidGpuSampleDecidesNothing) {
  // Two ways to be invalid: a usable number flagged invalid, and NaN flagged valid. NaN has to be
  // caught by its value, since its flag is good and it has no integer to truncate to.
  for (const GpuRecord& gpu : {Gpu(99, false), Gpu(std::nan(""))}) {
    TemporaryWorkingFolder folder;
    LoadedPlatform platform;
    FixedClock clock;
    CapturedConsole console;
    Controller controller(platform.session.Interface(), clock);
    controller.powerSharing.OpenCsvLog("Spaceship.exe", "1");
    uint32_t state = 0;
    for (double u : {95.0, 95.0}) {
      const GpuRecord counting = Gpu(u);
      const FpsRecord fps = Fps(60, 50);
      controller.powerSharing.action(42, counting, &fps, "1");
      state = controller.powerSharing.State();
    }
    const FpsRecord validFps = Fps(60, 50);
    // The result is 1, distinct from the 0 of a completed step and the -1 of a failed read.
    EXPECT_EQ(controller.powerSharing.action(42, gpu, &validFps, "1"), 1);
    EXPECT_EQ(controller.powerSharing.State(), state);
    const std::string log = folder.Read("Spaceship.exe_202523759.csv");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << "header and two rows only";
  }
}

TEST(PowerSharing, LogsEveryDecisionWithItsInputs) {
  TemporaryWorkingFolder folder;
  LoadedPlatform platform;
  platform.library.prefMax = 5000;
  FixedClock clock;
  CapturedConsole console;
  Controller controller(platform.session.Interface(), clock);
  controller.powerSharing.OpenCsvLog("Spaceship.exe", "1");
  EXPECT_EQ(controller.powerSharing.CsvPath(), "Spaceship.exe_202523759.csv");

  // The first column is ticks since the start, not since the last row: 100 + 100 + 101 = 301.
  // Averages and utilizations are cut to whole numbers (59.97 to 59, 97.6 to 97), while the low
  // frame rate keeps six significant digits, so 1.23456789 becomes 1.23457.
  clock.ticks += 100;
  const FpsRecord first = Fps(59.97, 41.5);
  controller.powerSharing.action(42, Gpu(97.6), &first, "1");
  clock.ticks += 100;
  // An invalid frame-rate sample is flagged 0 in its row but still moves the state from 20 to 21,
  // unlike an invalid GPU sample. Here the first two samples only move the state, and the third
  // steps down to 4804.
  const FpsRecord second = Fps(61.2, 60.0, false);
  controller.powerSharing.action(42, Gpu(96.0), &second, "1");
  clock.ticks += 101;
  const FpsRecord third = Fps(58.0, 1.23456789);
  controller.powerSharing.action(42, Gpu(97.0), &third, "1");
  EXPECT_EQ(folder.Read("Spaceship.exe_202523759.csv"),
            testing::OnDisk(
                std::string(kCsvHeader) +
                "100, 1,59,41.5,1,97,5000,5000,old_state(0)->new_state(20):NO_ACTION/NO_CHANGE\n"
                "200, 0,61,60,1,96,5000,5000,old_state(20)->new_state(21):NO_ACTION/NO_CHANGE\n"
                "301, 1,58,1.23457,1,97,5000,4804,old_state(21)->new_state(20):action OK:"
                "before_pref_max=5000after_pref_max=4804\n"));
}

TEST(PowerSharing, NeverReplacesAnEarlierLog) {
  TemporaryWorkingFolder folder;
  {
    // The inner scope closes the file, so its text is on disk before OpenCsvLog looks for a free
    // name.
    std::ofstream earlier(folder.path() / "Spaceship.exe_202523759.csv");
    earlier << "earlier session\n";
  }
  LoadedPlatform platform;
  FixedClock clock;
  CapturedConsole console;
  Controller controller(platform.session.Interface(), clock);
  controller.powerSharing.OpenCsvLog("Spaceship.exe", "1");
  EXPECT_EQ(controller.powerSharing.CsvPath(), "Spaceship.exe_202523759-2.csv");
  EXPECT_EQ(folder.Read("Spaceship.exe_202523759.csv"), testing::OnDisk("earlier session\n"));
  EXPECT_EQ(folder.Read("Spaceship.exe_202523759-2.csv"), testing::OnDisk(kCsvHeader));
}

TEST(PowerSharing, ALogThatCannotBeOpenedIsReportedAndDecisionsGoOn) {
  TemporaryWorkingFolder folder;
  LoadedPlatform platform;
  platform.library.prefMax = 5000;
  FixedClock clock;
  CapturedConsole console;
  Controller controller(platform.session.Interface(), clock);
  // A name that leads into a folder that does not exist cannot be created.
  controller.powerSharing.OpenCsvLog("missing/Spaceship.exe", "1");
  EXPECT_EQ(controller.powerSharing.CsvPath(), "");
  // The 5000 is the clock's start tick printed by the controller, not the PrefMax set above, which
  // happens to be equal.
  EXPECT_EQ(console.Out(), "5000\nUnable to open csv file\n");
  const FpsRecord fps = Fps(60, 50);
  EXPECT_EQ(controller.powerSharing.action(42, Gpu(99), &fps, "1"), 0);
  EXPECT_EQ(platform.library.prefMax, 4804u);
}

TEST(PowerSharing, WritesNoLogUnlessSwitchedOn) {
  // Only the exact text 1 turns logging on; a trailing blank is enough to leave it off. The switch
  // goes to both OpenCsvLog and action, because each call takes its own.
  for (const char* csvSwitch : {"0", "", "yes", "1 "}) {
    TemporaryWorkingFolder folder;
    LoadedPlatform platform;
    platform.library.prefMax = 5000;
    FixedClock clock;
    CapturedConsole console;
    Controller controller(platform.session.Interface(), clock);
    controller.powerSharing.OpenCsvLog("Spaceship.exe", csvSwitch);
    const FpsRecord fps = Fps(60, 50);
    EXPECT_EQ(controller.powerSharing.action(42, Gpu(99), &fps, csvSwitch), 0);
    EXPECT_EQ(platform.library.prefMax, 4804u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << csvSwitch;
  }
}

TEST(ResetPrefMax, SetsTheCeilingAndReportsARefusal) {
  LoadedPlatform platform;
  platform.library.prefMax = 3000;
  CapturedConsole console;
  ResetPrefMax(platform.session);
  EXPECT_EQ(platform.library.prefMax, 10000u);
  platform.library.commandStatus[kCmdSetPrefMax] = 5;
  ResetPrefMax(platform.session);
  // Reading the errors after both calls also shows that the first, successful one printed none.
  EXPECT_EQ(console.Err(), "failed to set 10000 value of prefmax\n");
}

}  // namespace
}  // namespace gearbox
