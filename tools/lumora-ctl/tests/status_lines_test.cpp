// lumora-ctl's command line, and the lines of status and watch from a record.
#include "status_lines.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ctl_command_line.h"
#include "ctl_messages.h"

namespace lumora_ctl {
namespace {

// A count of 0 stands for "no --count given", as plain "watch" shows, so a typed 0 has to be an
// error. The value 99999999999999999999 does not fit in 64 bits and must be refused, not wrapped
// to some other count. Unknown commands are quoted as typed, "Stats" as well as "stats".
TEST(CtlCommandLine, CommandsAndTheirErrors) {
  const struct {
    std::vector<std::string> arguments;
    CommandKind kind;
    uint64_t count;
    const char* error;
  } cases[] = {
      {{"--help"}, CommandKind::Help, 0, ""},
      {{"-h"}, CommandKind::Help, 0, ""},
      {{"/?"}, CommandKind::Help, 0, ""},
      {{"--HELP"}, CommandKind::Help, 0, ""},
      {{"-H"}, CommandKind::Help, 0, ""},
      {{"help"}, CommandKind::Help, 0, ""},
      {{"/?", "x"}, CommandKind::Invalid, 0, "lumora-ctl: /? takes nothing more"},
      {{"--help", "x"}, CommandKind::Invalid, 0, "lumora-ctl: --help takes nothing more"},
      {{"--version"}, CommandKind::Version, 0, ""},
      {{"--VERSION"}, CommandKind::Version, 0, ""},
      // Commands and options in any letter case.
      {{"Status"}, CommandKind::Status, 0, ""},
      {{"EFFECTS", "Blur=2"}, CommandKind::Effects, 0, ""},
      {{"Watch", "--Count", "4"}, CommandKind::Watch, 4, ""},
      {{"/h"},
       CommandKind::Invalid,
       0,
       "lumora-ctl: unknown command \"/h\" (see lumora-ctl --help)"},
      {{"--version", "x"}, CommandKind::Invalid, 0, "lumora-ctl: --version takes nothing more"},
      {{"status"}, CommandKind::Status, 0, ""},
      {{"effects", "blur=2", "framing"}, CommandKind::Effects, 0, ""},
      {{"watch"}, CommandKind::Watch, 0, ""},
      {{"watch", "--count", "3"}, CommandKind::Watch, 3, ""},
      {{}, CommandKind::Invalid, 0, "lumora-ctl: no command (see lumora-ctl --help)"},
      {{"stats"},
       CommandKind::Invalid,
       0,
       "lumora-ctl: unknown command \"stats\" (see lumora-ctl --help)"},
      {{"Stats"},
       CommandKind::Invalid,
       0,
       "lumora-ctl: unknown command \"Stats\" (see lumora-ctl --help)"},
      {{"status", "now"}, CommandKind::Invalid, 0, "lumora-ctl: status takes nothing more"},
      {{"watch", "--count"}, CommandKind::Invalid, 0, "lumora-ctl: watch takes only --count N"},
      {{"watch", "--count", "0"},
       CommandKind::Invalid,
       0,
       "lumora-ctl: --count needs a number from 1"},
      {{"watch", "--count", "-1"},
       CommandKind::Invalid,
       0,
       "lumora-ctl: --count needs a number from 1"},
      {{"watch", "--count", "99999999999999999999"},
       CommandKind::Invalid,
       0,
       "lumora-ctl: --count needs a number from 1"},
  };
  for (const auto& c : cases) {
    // The case without arguments has no first element to name.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    const Command command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.count, c.count);
    EXPECT_EQ(command.error, c.error);
  }
  // The table does not compare the effect words. They are handed on in order without the command
  // itself, and their meaning is left to ParseEffects: a wrong effect name is no error at this
  // stage.
  EXPECT_EQ(ParseCommandLine({"effects", "blur=2", "framing"}).effects,
            (std::vector<std::string>{"blur=2", "framing"}));
}

TEST(CtlCommandLine, TheUsageNamesEveryHelpSwitch) {
  const std::string usage = kUsage;
  // The switches are looked for as one piece of text, so changing their order or separators in the
  // usage fails here.
  EXPECT_NE(usage.find("lumora-ctl --help | -h | /? | --version"), std::string::npos);
  EXPECT_NE(usage.find("any letter case"), std::string::npos);
}

// A failing step of Windows in words: the step, then the system's code and text as the
// caller gives them.
TEST(CtlMessages, EachFailingStepIsNamedBeforeTheSystemsCodeAndText) {
  // The message functions take the system's text as an argument, so these failures can be checked
  // without causing them in Windows. SelectionWriteFailure also takes the bare code: 5 (access
  // denied) adds the advice to run as an administrator, while 1009 does not, since more rights
  // would not mend a corrupt registry.
  const std::string denied = "error 5 (Access is denied.)";
  const struct {
    std::string words;
    std::string expected;
  } cases[] = {
      {ServiceStateFailure(ServiceStep::OpenManager, denied),
       "unknown: cannot open the service control manager: error 5 (Access is denied.)"},
      {ServiceStateFailure(ServiceStep::OpenService, denied),
       "unknown: cannot open the service LumoraSvc: error 5 (Access is denied.)"},
      {ServiceStateFailure(ServiceStep::QueryStatus, "error 6 (The handle is invalid.)"),
       "unknown: cannot query the state of LumoraSvc: error 6 (The handle is invalid.)"},
      {LiveStateFailure(LiveStateStep::Open, denied),
       "not readable: cannot open Global\\LumoraSvc_LiveState: error 5 (Access is denied.)"},
      {LiveStateFailure(LiveStateStep::Map,
                        "error 8 (Not enough memory resources are available "
                        "to process this command.)"),
       "not readable: cannot map Global\\LumoraSvc_LiveState: error 8 (Not enough memory "
       "resources are available to process this command.)"},
      {SelectionWriteFailure(5, denied),
       "lumora-ctl: cannot write HKLM\\SOFTWARE\\Norvane\\Display\\DMFT\\KoSDKEffectEnum: error 5 "
       "(Access is denied.); run it as an administrator"},
      {SelectionWriteFailure(1009, "error 1009 (The configuration registry database is corrupt.)"),
       "lumora-ctl: cannot write HKLM\\SOFTWARE\\Norvane\\Display\\DMFT\\KoSDKEffectEnum: error "
       "1009 (The configuration registry database is corrupt.)"},
  };
  // Needs no trace, because a failed comparison prints both texts.
  for (const auto& c : cases) EXPECT_EQ(c.words, c.expected);
  // Where they stand in the status: the service's line, the live state's line.
  EXPECT_EQ(StatusLines(ServiceStateFailure(ServiceStep::OpenService, denied), std::nullopt,
                        LiveStateFailure(LiveStateStep::Open, denied), 0),
            "service: unknown: cannot open the service LumoraSvc: error 5 (Access is denied.)\n"
            "live state: not readable: cannot open Global\\LumoraSvc_LiveState: error 5 (Access "
            "is denied.)\n");
}

// The base record that the tests below change field by field. Fields not set here are 0 from the
// initialisation, among them the SDK's failures, recoveries and times, so a test sets just what it
// is about.
LumoraLiveState Running() {
  LumoraLiveState record{};
  record.version = LUMORA_LIVE_STATE_VERSION;
  record.serviceState = LUMORA_SERVICE_RUNNING;
  record.selectionInForce = 0x10121;
  // Equal to the selection in force, so the status has no "being set up" line.
  record.selectionRequested = 0x10121;
  record.dmftConnected = 1;
  record.frameWidth = 1920;
  record.frameHeight = 1080;
  record.frameStride = 1920;
  // Shown as "NV12" in the status.
  record.frameFormat = 1;
  // 0 is shown as "integrated"; the tests below use 1 for "discrete" and -1 for "none chosen".
  record.gpuType = 0;
  std::strcpy(record.gpuName, "Stand-in iGPU");
  // The three outcomes add up to 1202, not 1234. The status prints the counters as they stand and
  // does not expect them to add up.
  record.requests = 1234;
  record.processed = 100;
  record.passedThrough = 1100;
  record.refused = 2;
  record.setups = 3;
  record.sdkHealth = LUMORA_SDK_READY;
  return record;
}

// The monotonic clock's reading as the tests take it.
constexpr uint64_t kNow = 1'000'000;

TEST(StatusLines, ARunningServicesRecord) {
  EXPECT_EQ(StatusLines("LumoraSvc is running", Running(), "", kNow),
            "service: LumoraSvc is running\n"
            "live state: running\n"
            "effects: blur level 2, auto framing, face beauty level 1\n"
            "GPU: Stand-in iGPU (integrated)\n"
            "SDK: ready\n"
            "DMFT: connected, 1920x1080 NV12, stride 1920\n"
            "frames: 1234 requests, 100 processed, 1100 passed through, 2 refused\n"
            "set-ups: 3; SDK failures: 0\n");
}

// The selection in force and the one being set up get a line each, since frames may still be
// handled with the old one. The frame size is still in the record but must not show once the DMFT
// is disconnected. The failure count does not touch the health: with sdkHealth left at ready, the
// SDK line stays "ready" beside 5 failures.
TEST(StatusLines, ASetUpUnderWayNoDmftNoGpuAndFailures) {
  LumoraLiveState record = Running();
  record.serviceState = LUMORA_SERVICE_STARTING;
  record.selectionRequested = 0x2;
  record.setupRunning = 1;
  record.dmftConnected = 0;
  record.gpuType = -1;
  record.gpuName[0] = '\0';
  // With a count of 0 the line ends at the number, as in the test above; from a failure on, the
  // last status follows it.
  record.sdkFailures = 5;
  record.lastSdkError = -7;
  // A name that fills its field is cut at the field.
  EXPECT_EQ(StatusLines("LumoraSvc is starting", record, "", kNow),
            "service: LumoraSvc is starting\n"
            "live state: starting\n"
            "effects: blur level 2, auto framing, face beauty level 1\n"
            "being set up: background replacement\n"
            "GPU: none chosen\n"
            "SDK: ready\n"
            "DMFT: not connected\n"
            "frames: 1234 requests, 100 processed, 1100 passed through, 2 refused\n"
            "set-ups: 3; SDK failures: 5 (last status -7)\n");
  record.gpuType = 1;
  // Leaves no terminating zero in the 128 bytes, so code that reads the name as a plain C string
  // would run on into the fields behind it.
  std::memset(record.gpuName, 'N', sizeof record.gpuName);
  EXPECT_NE(
      StatusLines("", record, "", kNow).find("GPU: " + std::string(128, 'N') + " (discrete)\n"),
      std::string::npos);
}

// The SDK's health in words, with its times against the clock's reading now.
TEST(StatusLines, TheSdksHealth) {
  // The cases below are filled by position, so the order of these members must match them.
  struct Case {
    uint32_t health, failure;
    int32_t status;
    uint32_t tries;
    uint64_t recoveries, notReadySinceMs, nextTryMs;
    const char* words;
  };
  // Times are cut to whole seconds: 12500 ms is "12 s" and 999 ms is "0 s". A next try already
  // past (kNow - 5) and a start later than now (kNow + 100) both give 0 s; plain unsigned
  // subtraction would wrap to a huge number. A status of 0 drops the "with N" part, as the
  // CreateRenderer case shows, and an unknown health value is printed as its number.
  const Case cases[] = {
      {LUMORA_SDK_READY, 0, 0, 0, 0, 0, 0, "ready"},
      {LUMORA_SDK_READY, 0, 0, 0, 1, 0, 0, "ready, recovered 1 time"},
      {LUMORA_SDK_READY, 0, 0, 0, 2, 0, 0, "ready, recovered 2 times"},
      {LUMORA_SDK_NOT_READY, LUMORA_SDK_FAILURE_CREATE_DEVICE, -5, 3, 0, kNow - 12500, kNow + 4000,
       "not ready for 12 s (CreateDevice failed with -5), next try in 4 s"},
      {LUMORA_SDK_NOT_READY, LUMORA_SDK_FAILURE_NO_GPU, -5, 1, 0, kNow - 1000, kNow + 999,
       "not ready for 1 s (no GPU: EnumerateDevice answered -5), next try in 0 s"},
      {LUMORA_SDK_NOT_READY, LUMORA_SDK_FAILURE_CREATE_RENDERER, 0, 1, 0, kNow, kNow - 5,
       "not ready for 0 s (CreateRenderer failed), next try in 0 s"},
      {LUMORA_SDK_RECOVERING, LUMORA_SDK_FAILURE_FRAMES_FAILING, -2, 2, 0, kNow - 3000, 0,
       "being brought up again for 3 s, try 2 (3 frames in a row failed, the last with -2)"},
      {LUMORA_SDK_LOST, LUMORA_SDK_FAILURE_FRAME_KEPT, 1, 0, 0, kNow, 0,
       "lost 0 s ago (a frame did not finish in time), its recovery is starting"},
      {LUMORA_SDK_NOT_READY, LUMORA_SDK_FAILURE_CREATE_CONTEXT, -9, 1, 0, kNow + 100, kNow,
       "not ready for 0 s (CreateContext failed with -9), next try in 0 s"},
      {9, 0, 0, 0, 0, 0, 0, "in an unknown state (9)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // A new record for each case, so nothing carries over from the case before.
    LumoraLiveState record = Running();
    record.sdkHealth = c.health;
    record.sdkFailure = c.failure;
    record.sdkFailureStatus = c.status;
    record.sdkTries = c.tries;
    record.sdkRecoveries = c.recoveries;
    record.sdkNotReadySinceMs = c.notReadySinceMs;
    record.sdkNextTryMs = c.nextTryMs;
    EXPECT_EQ(SdkHealthWords(record, kNow), c.words);
  }
}

// With no record, the reason takes the place of the whole block of record lines, not just of the
// state.
TEST(StatusLines, NoRecord) {
  EXPECT_EQ(
      StatusLines("LumoraSvc is stopped", std::nullopt, "none (the service is not running)", kNow),
      "service: LumoraSvc is stopped\n"
      "live state: none (the service is not running)\n");
}

// A rate is the counter's growth divided by the elapsed seconds, with one decimal: 60 more
// requests in 2000 ms are 30.0/s, and 15 more processed are 7.5/s.
TEST(StatusLines, Rates) {
  LumoraLiveState before = Running();
  LumoraLiveState after = before;
  after.requests += 60;
  after.processed += 15;
  after.passedThrough += 45;
  EXPECT_EQ(RateLine(before, after, 2000, kNow),
            "30.0 requests/s, 7.5 processed/s, 22.5 passed through/s");
  // The service started again: its new record counts from 0.
  after.requests = 10;
  // These counters are now below those in `before` (1 against 100). The new values then count as
  // the whole growth, 1 in 1000 ms being 1.0/s, where an unsigned difference would wrap.
  after.processed = 1;
  after.passedThrough = 9;
  EXPECT_EQ(RateLine(before, after, 1000, kNow),
            "10.0 requests/s, 1.0 processed/s, 9.0 passed through/s");
  // No elapsed time gives rates of 0.0 instead of a division by zero.
  EXPECT_EQ(RateLine(before, before, 0, kNow),
            "0.0 requests/s, 0.0 processed/s, 0.0 passed through/s");
  // A change of the SDK's health shows on the line.
  after = before;
  // The counters stay equal from here on, so the rates are 0.0 and the health words alone change
  // the line.
  after.sdkHealth = LUMORA_SDK_NOT_READY;
  after.sdkFailure = LUMORA_SDK_FAILURE_NO_GPU;
  after.sdkFailureStatus = -5;
  // The words use kNow, not the elapsed time: 2 s since the loss and 2 s to the next try, although
  // the records are 1 s apart.
  after.sdkNotReadySinceMs = kNow - 2000;
  after.sdkNextTryMs = kNow + 2000;
  EXPECT_EQ(RateLine(before, after, 1000, kNow),
            "0.0 requests/s, 0.0 processed/s, 0.0 passed through/s; SDK: not ready for 2 s (no "
            "GPU: EnumerateDevice answered -5), next try in 2 s");
  // The way back is a change as well: `before` is now the record that is not ready. The failure
  // and its times stay set in `after`, and the words for a ready SDK leave them out.
  before = after;
  after.sdkHealth = LUMORA_SDK_READY;
  after.sdkRecoveries = 1;
  EXPECT_EQ(RateLine(before, after, 1000, kNow),
            "0.0 requests/s, 0.0 processed/s, 0.0 passed through/s; SDK: ready, recovered 1 time");
}

}  // namespace
}  // namespace lumora_ctl
