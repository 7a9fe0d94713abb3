// A whole tuning session over fake system services: the argument checks, each start
// failure with its result, the console lines, every way out with its teardown (the calls of
// the framework library and of the frame-metrics library in one log), and the console
// events.
#include "tuning/tuning_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <fstream>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "power/platform_commands.h"
#include "tuning/tests/fake_session_services.h"
#include "tuning/tests/tuning_fixtures.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;
using testing::FakeFramework;
using testing::FakeSample;
using testing::FakeSessionServices;
using testing::TemporaryWorkingFolder;

// Runs complete tuning sessions against fakes and judges them by result, console text and call
// log. A test builds a SessionRig, arranges a fault or an event on it, calls Run and then compares
// what was recorded. Faults and events are mostly injected through the onCall hooks, which act in
// the middle of a session when a named library call is made. Some events come from a second
// thread, which Run joins before the test reads what that thread saved. TuningState and
// SessionState outlive a single session, so several tests check what a session leaves in them.
constexpr char kConfig[] = R"([
  {"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85, "D3D_usage_CPU_bound_indicator": 70,
   "kSleepTime": 100, "process_name": "Spaceship.exe", "kWindowSize": 200.0,
   "GPUTelemetryPeriod": 100, "Model": "kestrel"}
])";

// A session's surroundings: a working folder with pnp_conf.json, the platform, the console.
// The calls of both libraries go to one log, the platform library's.
struct SessionRig {
  // A null config leaves the folder without pnp_conf.json. The folder member is built before this
  // body runs, so the path already exists.
  explicit SessionRig(const char* config = kConfig) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // session reads it.
    if (config != nullptr) std::ofstream(folder.path() / "pnp_conf.json") << config;
    FakeSample gone;
    gone.fpsStatus = FW_STATUS_PROCESS_NOT_EXIST;
    // One normal sample lets the controller act once; the next says that the target has gone. A
    // default session therefore ends by itself after a single step.
    system.metrics.samples = {FakeSample{}, gone};
    system.metrics.sharedLog = &platform.library.calls;
    // Differs from the 10000 a session sets, so an untouched PrefMax can be told from one that was
    // put back.
    platform.library.prefMax = 6000;
  }
  ~SessionRig() {
    // Destroying a thread that is still joinable ends the process, and this thread writes to the
    // rig's members. It must finish before they go.
    if (handler.joinable()) handler.join();
  }
  int32_t Run(const std::string& name = "Spaceship.exe", const std::string& csv = "0") {
    const int32_t result = RunTuningSession(name, csv, system.Services(), platform.session);
    // The session may return before the event thread has stored its snapshots. Joining here makes
    // them complete for the test to read.
    if (handler.joinable()) handler.join();
    return result;
  }
  // Samples that never end the session on their own.
  void EndlessSamples() { system.metrics.samples = {FakeSample{}}; }
  // Raises `raise` from the frame-metrics library at the `nth` call named `call`.
  void RaiseFromMetrics(const std::string& call, int nth, std::function<void()> raise) {
    // Replaces whatever hook was there. OnceSampling uses the same one, so a rig can have either a
    // raised metrics fault or a delivered event, not both.
    system.metrics.onCall = Nth(call, nth, std::move(raise));
  }
  // Raises `raise` from the framework library at the `nth` call named `call`.
  void RaiseFromPlatform(const std::string& call, int nth, std::function<void()> raise) {
    platform.library.onCall = Nth(call, nth, std::move(raise));
  }
  // Delivers console event `type` from a thread of its own, as the system does, once the
  // sampling thread has started; keeps what the handler returned and what it saw when it did.
  void ConsoleEventOnceSampling(uint32_t type) {
    OnceSampling([type] { return HandleConsoleCtrl(type); });
  }
  // Tells the session, through the handler its end-session watch was given, that the
  // user's session ends (`ending`), from a thread of its own as the window's thread does,
  // once the sampling thread has started.
  void EndSessionOnceSampling(bool ending) {
    OnceSampling([this, ending] {
      system.endSession.handler(ending);
      // Only satisfies the bool signature; handlerResult carries no information for this kind of
      // event.
      return false;
    });
  }
  // Starts the delivery when the sampling thread makes its fwSetMetricsOffset call. The separate
  // thread is essential: the handler may wait for the teardown, which cannot finish while the
  // sampling thread is held inside the hook.
  void OnceSampling(std::function<bool()> deliver) {
    system.metrics.onCall = [this, deliver = std::move(deliver)](const std::string& call) {
      if (call != "fwSetMetricsOffset") return;
      handler = std::thread([this, deliver] {
        // The snapshots are taken after the handler returns, so they show how far the teardown had
        // come at that moment. Taken before, they would prove nothing about waiting.
        handlerResult = deliver();
        callsWhenHandled = platform.library.calls;
        prefMaxWhenHandled = platform.library.prefMax;
      });
    };
  }

  TemporaryWorkingFolder folder;
  FakeFramework platform;
  FakeSessionServices system;
  CapturedConsole console;
  std::thread handler;
  // Starts as true so that a handler that was never called fails a test expecting false.
  bool handlerResult = true;
  std::vector<std::string> callsWhenHandled;
  uint32_t prefMaxWhenHandled = 0;

 private:
  // Builds a hook with its own counter. For nth = 3 and the PrefMax command in a default session,
  // it passes the initial set and the one step down, then raises at the reset. The count moves
  // past nth afterwards, so it raises at most once.
  static std::function<void(const std::string&)> Nth(std::string call, int nth,
                                                     std::function<void()> raise) {
    return [call = std::move(call), nth, raise = std::move(raise),
            seen = 0](const std::string& made) mutable {
      // The counter advances only on a matching name. Names must equal the log text in full,
      // arguments included, as in "fwStopStream 4242".
      if (made == call && ++seen == nth) raise();
    };
  }
};

const std::string kExecute = "Execute ";

// The last `count` calls of a log (all of them when it holds fewer).
std::vector<std::string> LastCalls(const std::vector<std::string>& calls, size_t count) {
  // The minimum keeps the start inside the log: asking for 6 of 3 calls gives those 3 and does not
  // step before the beginning.
  return {calls.end() - static_cast<std::ptrdiff_t>(std::min(count, calls.size())), calls.end()};
}

const std::string kConfigLine = "Parse default json <pnp_conf.json> as config file...\n";
const std::string kHeader =
    "Process Name: Spaceship.exe\nMonitoring Process Id: 4242\nHit Ctrl-C to exit application.\n";
// The order is that of the printout, not of the JSON entry. The 200.0 of the configuration is
// printed as 200, and both steps of 196 come from the kestrel row of the model table.
const std::string kEcho =
    "NEXA Init ...\nNEXA init PrefMax to 10000 ...\n"
    "D3D_usage_up_threshold 95\nD3D_usage_down_threshold 85\nD3D_usage_CPU_bound_indicator 70\n"
    "kSleepTime 100\nprocess_name Spaceship.exe\nkWindowSize 200\nModel "
    "kestrel\nGPUTelemetryPeriod 100\n"
    "down_step 196\nup_step 196\n";
// The first of these lines also occurs in kEcho, so finding it somewhere proves nothing; tests
// compare the end of the output.
const std::string kTeardown = "NEXA init PrefMax to 10000 ...\nNEXA Destroy ...\n";

TEST(TuningSession, ChecksTheTargetNameFirst) {
  // What follows the last dot must be exactly "exe", and a name without a dot is judged as a
  // whole. So "a.b.exe" and "exe" pass, while "game" and "game.exe.bak" do not.
  const struct {
    const char* name;
    const char* out;  // null: the name passes and the configuration is read
  } kCases[] = {
      {"", "Input process name is null\n"},
      {"game.EXE", "Input process name is invalid, file ext should be exe, e.g. Spaceship.exe\n"},
      {"game", "Input process name is invalid, file ext should be exe, e.g. Spaceship.exe\n"},
      {"game.exe.bak",
       "Input process name is invalid, file ext should be exe, e.g. Spaceship.exe\n"},
      {"a.b.exe", nullptr},
      {"exe", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // With no configuration file, even an accepted name ends in -1. The console text then tells
    // whether the name check or the configuration stopped the session.
    SessionRig rig(nullptr);
    EXPECT_EQ(rig.Run(c.name), -1);
    const std::string out = rig.console.Out();
    if (c.out != nullptr) {
      EXPECT_EQ(out, c.out);
    } else {
      // Searching backwards from position 0 is a starts-with test; further loader output may
      // follow.
      EXPECT_EQ(out.rfind(kConfigLine + "parse json config error\n", 0), 0u) << out;
    }
    // Both kinds of failure come before any system service is touched, the timer included.
    EXPECT_TRUE(rig.system.calls.empty());
  }
}

TEST(TuningSession, RunsUntilTheTargetEndsAndTearsDown) {
  SessionRig rig;
  EXPECT_EQ(rig.Run(), 0);
  // The controller prints its start tick between the header and the NEXA lines.
  const std::string out = rig.console.Out();
  const std::string before = kConfigLine + kHeader;
  // Asserted because the next search starts at the end of this prefix.
  ASSERT_EQ(out.substr(0, before.size()), before);
  // The tick line is not compared. The search begins just past the header, so it finds the end of
  // that one line, and the text after it must match exactly.
  const size_t tickEnd = out.find('\n', before.size());
  EXPECT_EQ(out.substr(tickEnd + 1), kEcho + kTeardown);
  // The handler and the end-session watch are in place before the sampling thread starts, and the
  // watch ends last.
  EXPECT_EQ(rig.system.calls,
            (std::vector<std::string>{"timer 100", "console", "find Spaceship.exe", "handler",
                                      "end-session watch", "thread", "end-session watch ended"}));
  // Both libraries' calls in one log: the whole session in order.
  EXPECT_EQ(rig.platform.library.calls,
            (std::vector<std::string>{"fwInitialize",
                                      "fwSetGPUTelemetryPeriod 100",
                                      "fwStartStream 4242",
                                      "fwGetCpuName null 0",
                                      "fwGetCpuName buffer 18",  // start
                                      "GetNexaInterface",
                                      "Initialize",
                                      "CreateSession",
                                      "ConnectSession",
                                      kExecute + kCmdGetPl2,
                                      kExecute + kCmdSetPrefMax,  // framework session, 10000
                                      "fwSetMetricsOffset",
                                      "fwGetFramesPerSecondData",
                                      "fwGetGPUData",
                                      kExecute + kCmdGetPrefMax,
                                      kExecute + kCmdSetPrefMax,   // one step down
                                      "fwGetFramesPerSecondData",  // the target is gone
                                      kExecute + kCmdSetPrefMax,
                                      "DisconnectSession",
                                      "DestroySession",
                                      "Uninitialize",
                                      "fwStopStream 4242",
                                      "fwShutdown"}));
  EXPECT_EQ(rig.system.console.shown, std::vector<FW_STATUS>{16});
  // The teardown sets the fixed 10000 and does not return to the 6000 the rig began with.
  EXPECT_EQ(rig.platform.library.prefMax, 10000u);
  EXPECT_EQ(rig.platform.session.Handle(), -1) << "the framework session is closed";
  EXPECT_EQ(rig.platform.system.freed, 1);
  EXPECT_TRUE(TuningState.ConfigList.empty());
  // The process id stays in the shared state after the session, unlike the configuration list.
  EXPECT_EQ(SessionState.TargetProcessId, 4242u);
}

TEST(TuningSession, StopsOnEachStartFailure) {
  // These failures come before a framework session exists, so PrefMax needs no reset. An exception
  // from fwInitialize stops the start here when it is a logic_error or no exception object; a
  // runtime_error is reported and passed over in the next test.
  const struct {
    const char* name;
    std::function<void(SessionRig&)> arrange;
    std::string outEnd;
  } kCases[] = {
      {"no console", [](SessionRig& r) { r.system.console.available = false; },
       "\nFailed to initialize console.\n"},
      {"fwInitialize status", [](SessionRig& r) { r.system.metrics.initializeStatus = 8; },
       kConfigLine},
      {"fwInitialize raises another kind",
       [](SessionRig& r) {
         r.RaiseFromMetrics("fwInitialize", 1, [] { throw std::logic_error("odd"); });
       },
       "fwInitialize caused an unexpected exception 'odd'\n"},
      {"fwInitialize raises no exception object",
       [](SessionRig& r) { r.RaiseFromMetrics("fwInitialize", 1, [] { throw 3; }); },
       "fwInitialize caused an unexpected exception\n"},
      {"target not running", [](SessionRig& r) { r.system.processes.processId = 0; },
       "Spaceship.exe: not found\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    c.arrange(rig);
    EXPECT_EQ(rig.Run(), -1);
    const std::string out = rig.console.Out();
    // Asserted first because the subtraction below is unsigned: a shorter output would wrap to a
    // huge position and make substr throw.
    ASSERT_GE(out.size(), c.outEnd.size());
    EXPECT_EQ(out.substr(out.size() - c.outEnd.size()), c.outEnd) << out;
    EXPECT_TRUE(TuningState.ConfigList.empty());
    EXPECT_EQ(rig.platform.library.Count("CreateSession"), 0) << "no framework session was opened";
  }
  // The status goes to the fake console's list and not to the text, so the loop above cannot see
  // it. A separate run checks that it was shown.
  SessionRig rig;
  rig.system.metrics.initializeStatus = 8;
  rig.Run();
  EXPECT_EQ(rig.system.console.shown, std::vector<FW_STATUS>{8});
}

TEST(TuningSession, ReportsAndGoesOnPastStepsThatMayFail) {
  const struct {
    const char* name;
    std::function<void(SessionRig&)> arrange;
    std::string line;
  } kCases[] = {
      {"timer refused", [](SessionRig& r) { r.system.timer.granted = false; },
       "Not able to set the Windows sleep() resolution\n"},
      {"bad array new length",
       [](SessionRig& r) {
         r.RaiseFromMetrics("fwInitialize", 1, [] { throw std::bad_array_new_length(); });
       },
       "fwInitialize caused bad array new length exception, with message "
       "'std::bad_array_new_length'\n"},
      {"runtime error",
       [](SessionRig& r) {
         r.RaiseFromMetrics("fwInitialize", 1, [] { throw std::runtime_error("no provider"); });
       },
       "fwInitialize caused std::runtime exception 'no provider'\n"},
      {"telemetry period", [](SessionRig& r) { r.system.metrics.telemetryStatus = 10; },
       "fwSetGPUTelemetryPeriod(100) error\n"},
      {"stream status", [](SessionRig& r) { r.system.metrics.startStatus = 13; },
       "Process Name Not Found.\n"},
      {"stream raises",
       [](SessionRig& r) { r.RaiseFromMetrics("fwStartStream 4242", 1, [] { throw 7; }); },
       "Unable to start stream\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    c.arrange(rig);
    // Each of these faults is reported, yet the session samples to its normal end and returns 0.
    EXPECT_EQ(rig.Run(), 0);
    const std::string out = rig.console.Out();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    // The closing lines prove that the session went the whole way after the fault, since the
    // reported line alone could also come from an early stop.
    EXPECT_EQ(out.substr(out.size() - kTeardown.size()), kTeardown);
  }
}

TEST(TuningSession, FailsWithAFullTeardownWhenItCannotSample) {
  // These faults come after the metrics library was started, so -1 must still be followed by the
  // teardown. That includes the row without a framework session, where the PrefMax line is printed
  // as well.
  const struct {
    const char* name;
    std::function<void(SessionRig&)> arrange;
    std::string shown;
  } kCases[] = {
      {"handler not registered", [](SessionRig& r) { r.system.ctrlHandler.added = false; }, ""},
      {"no framework session", [](SessionRig& r) { r.platform.system.attributes.clear(); },
       "Fatal Error: NEXA Init ...\n"},
      {"no sampling thread", [](SessionRig& r) { r.system.threads.starts = false; },
       kEcho + "Unable to start the sampling thread\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    c.arrange(rig);
    EXPECT_EQ(rig.Run(), -1);
    const std::string out = rig.console.Out();
    // Joins the fault's own text to the teardown lines, so nothing may be printed between them. An
    // empty text leaves just the teardown to compare.
    const std::string end = c.shown + kTeardown;
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << out;
    EXPECT_EQ(rig.system.metrics.calls.back(), "fwShutdown");
    EXPECT_TRUE(TuningState.ConfigList.empty());
  }
}

// Every way out of a running session, exceptions included: PrefMax is put back to 10000,
// the framework session closed, the stream stopped and the library shut down, in this order,
// and the configuration freed, once.
TEST(TuningSession, EveryWayOutTearsDownInOrder) {
  // Not derived from std::exception, so a handler for standard exceptions does not match it.
  struct NoClass {};
  const std::vector<std::string> kTeardownCalls = {kExecute + kCmdSetPrefMax, "DisconnectSession",
                                                   "DestroySession",          "Uninitialize",
                                                   "fwStopStream 4242",       "fwShutdown"};
  const auto standard = [] { throw std::runtime_error("pipe closed"); };
  const std::string standardReport =
      ": a standard exception was caught, with message 'pipe closed'\n";
  const std::string unknownReport = ": an exception of unknown kind was caught\n";
  // An exception on the sampling thread is reported under "SamplingThread" and the result stays 0.
  // One raised while the session is being set up is reported under "AutoPnPTuning" and gives -1.
  const struct {
    const char* name;
    std::function<void(SessionRig&)> arrange;
    int32_t result;
    // An empty text is found at position 0 in any output, so such a row makes no demand on the
    // console.
    std::string line;  // a line the console shows, "" for none in particular
    // The value left in the fake platform. It is 6000 if the failure comes before the controller
    // sets anything, 9804 if the reset itself raises after one step of 196, and 10000 in the other
    // rows.
    uint32_t prefMax;
    // A call that raises is still in the log, so a failed reset or stream stop keeps its place
    // here. When opening fails at "Initialize" there is no session to disconnect or destroy, and
    // those two calls are absent.
    std::vector<std::string> lastCalls;
  } kCases[] = {
      {"the target ends", [](SessionRig&) {}, 0, "", 10000, kTeardownCalls},
      {"Ctrl-C",
       [](SessionRig& r) {
         // Without an end among the samples, Ctrl-C is what must end this session.
         r.EndlessSamples();
         r.system.metrics.onCall = [](const std::string& call) {
           // Called directly on the sampling thread: Ctrl-C is only noted and the handler returns,
           // so no second thread is needed.
           if (call == "fwGetGPUData") HandleConsoleCtrl(0);
         };
       },
       0, "", 10000, kTeardownCalls},
      {"PrefMax unreadable",
       [](SessionRig& r) { r.platform.library.commandStatus[kCmdGetPrefMax] = 3; }, 0,
       "powerSharing.action return error\n", 10000, kTeardownCalls},
      {"the frame-rate query raises a standard exception",
       [&](SessionRig& r) { r.RaiseFromMetrics("fwGetFramesPerSecondData", 2, standard); }, 0,
       "SamplingThread" + standardReport, 10000, kTeardownCalls},
      {"the GPU query raises an exception of no class",
       [](SessionRig& r) { r.RaiseFromMetrics("fwGetGPUData", 1, [] { throw 42; }); }, 0,
       "SamplingThread" + unknownReport, 10000, kTeardownCalls},
      {"the metrics offset raises",
       [](SessionRig& r) { r.RaiseFromMetrics("fwSetMetricsOffset", 1, [] { throw NoClass{}; }); },
       0, "SamplingThread" + unknownReport, 10000, kTeardownCalls},
      {"the framework raises while the controller steps PrefMax",
       [&](SessionRig& r) { r.RaiseFromPlatform(kExecute + kCmdSetPrefMax, 2, standard); }, 0,
       "SamplingThread" + standardReport, 10000, kTeardownCalls},
      {"the framework raises when PrefMax is first set",
       [&](SessionRig& r) { r.RaiseFromPlatform(kExecute + kCmdSetPrefMax, 1, standard); }, -1,
       "AutoPnPTuning" + standardReport, 10000, kTeardownCalls},
      {"the framework raises while the session opens",
       [&](SessionRig& r) { r.RaiseFromPlatform("Initialize", 1, standard); },
       -1,
       "AutoPnPTuning" + standardReport,
       10000,
       {kExecute + kCmdSetPrefMax, "Uninitialize", "fwStopStream 4242", "fwShutdown"}},
      {"no memory for the sampling thread",
       [](SessionRig& r) { r.system.threads.allocationFails = true; }, -1,
       "AutoPnPTuning: a standard exception was caught, with message 'std::bad_alloc'\n", 10000,
       kTeardownCalls},
      {"the processor name query raises, before the controller",
       [&](SessionRig& r) { r.RaiseFromMetrics("fwGetCpuName null 0", 1, standard); },
       -1,
       "AutoPnPTuning" + standardReport,
       6000,
       {"fwGetCpuName null 0", "fwStopStream 4242", "fwShutdown"}},
      {"stopping the stream raises, and the teardown goes on",
       [&](SessionRig& r) { r.RaiseFromMetrics("fwStopStream 4242", 1, standard); }, 0,
       "fwStopStream" + standardReport, 10000, kTeardownCalls},
      {"PrefMax cannot be put back, and the teardown goes on",
       [&](SessionRig& r) { r.RaiseFromPlatform(kExecute + kCmdSetPrefMax, 3, standard); }, 0,
       "ResetPrefMax" + standardReport, 9804, kTeardownCalls},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    c.arrange(rig);
    EXPECT_EQ(rig.Run(), c.result);
    const std::vector<std::string>& calls = rig.platform.library.calls;
    // Compares as many calls as the row lists, leaving the earlier part of the log open.
    EXPECT_EQ(LastCalls(calls, c.lastCalls.size()), c.lastCalls);
    // The tail comparison would not notice an earlier shutdown, so the total is counted too.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fwShutdown"), 1);
    EXPECT_EQ(rig.platform.library.prefMax, c.prefMax);
    EXPECT_EQ(rig.platform.session.Handle(), -1) << "the framework session is closed";
    EXPECT_TRUE(TuningState.ConfigList.empty());
    const std::string out = rig.console.Out();
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
  }
}

// A closing console, a log-off, a shutdown or Ctrl-B end the process as soon as the handler
// returns: the handler ends the session at once and returns only after its teardown.
TEST(TuningSession, ConsoleEventsThatEndTheProcessWaitForTheTeardown) {
  // In the Windows console interface these are Ctrl-Break, close, log-off and shutdown; 0 is
  // Ctrl-C.
  for (uint32_t type : {1u, 2u, 5u, 6u}) {
    SCOPED_TRACE(type);
    SessionRig rig;
    // Keeps the target alive, so the event and not the samples ends the session.
    rig.EndlessSamples();
    rig.ConsoleEventOnceSampling(type);
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_FALSE(rig.handlerResult) << "the next handler ends the process as before";
    // Read when the handler returned, not after Run. A handler that came back early could have
    // left the controller's lower value here.
    EXPECT_EQ(rig.prefMaxWhenHandled, 10000u);
    const std::vector<std::string> tail = {"DisconnectSession", "DestroySession", "Uninitialize",
                                           "fwStopStream 4242", "fwShutdown"};
    // The snapshot must already end in "fwShutdown", which shows that the handler waited for the
    // final library call.
    EXPECT_EQ(LastCalls(rig.callsWhenHandled, tail.size()), tail);
  }
}

// Shortens how long an event that ends the process waits for the teardown, for one test.
class ShortEndOfProcessBudget {
 public:
  explicit ShortEndOfProcessBudget(std::chrono::milliseconds budget) {
    SessionState.EndOfProcessBudget = budget;
  }
  ~ShortEndOfProcessBudget() { SessionState.EndOfProcessBudget = kEndOfProcessBudget; }
  ShortEndOfProcessBudget(const ShortEndOfProcessBudget&) = delete;
  ShortEndOfProcessBudget& operator=(const ShortEndOfProcessBudget&) = delete;
};

// Every event after which the system ends the process, as the system delivers it.
const struct {
  const char* name;
  std::function<bool()> deliver;  // what the handler returned
} kEventsThatEndTheProcess[] = {
    {"Ctrl-Break", [] { return HandleConsoleCtrl(1); }},
    {"a closed console", [] { return HandleConsoleCtrl(2); }},
    {"a log-off", [] { return HandleConsoleCtrl(5); }},
    {"a shutdown", [] { return HandleConsoleCtrl(6); }},
    {"the end of the user's session",
     [] {
       HandleEndSession(true);
       return false;
     }},
};

// The sampling thread is inside a framework call that outlasts the handler's budget (it
// lasts until the handler has returned): the handler puts PrefMax back itself before it
// returns, and the controller, once its call comes back, changes PrefMax no more.
TEST(TuningSession, AnEventThatEndsTheProcessRestoresPrefMaxWhenAFrameworkCallOutlastsIt) {
  const ShortEndOfProcessBudget budget(std::chrono::milliseconds(20));
  for (const auto& event : kEventsThatEndTheProcess) {
    SCOPED_TRACE(event.name);
    SessionRig rig;
    rig.EndlessSamples();
    int prefMaxReads = 0;
    rig.platform.library.onCall = [&](const std::string& call) {
      if (call != kExecute + kCmdGetPrefMax || ++prefMaxReads != 2) return;
      std::thread([&] {
        rig.handlerResult = event.deliver();
        rig.prefMaxWhenHandled = rig.platform.library.prefMax;
        rig.callsWhenHandled = rig.platform.library.calls;
      }).join();
    };
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_FALSE(rig.handlerResult);
    EXPECT_EQ(rig.prefMaxWhenHandled, 10000u) << "the process would have ended with it lowered";
    EXPECT_EQ(LastCalls(rig.callsWhenHandled, 2),
              (std::vector<std::string>{kExecute + kCmdGetPrefMax, kExecute + kCmdSetPrefMax}));
    // After the restore: the controller's step sets nothing, and the teardown runs as ever.
    const std::vector<std::string> tail = {kExecute + kCmdGetPrefMax, kExecute + kCmdSetPrefMax,
                                           kExecute + kCmdSetPrefMax, "DisconnectSession",
                                           "DestroySession",          "Uninitialize",
                                           "fwStopStream 4242",       "fwShutdown"};
    EXPECT_EQ(LastCalls(rig.platform.library.calls, tail.size()), tail);
    EXPECT_EQ(rig.platform.library.prefMax, 10000u);
    EXPECT_EQ(rig.console.Err(), kPrefMaxRestoredLine);
    const std::string out = rig.console.Out();
    EXPECT_EQ(out.substr(out.size() - kTeardown.size()), kTeardown);
  }
}

// The budget runs out while the teardown itself is putting PrefMax back slowly: the
// handler's restore waits for it and then finds nothing to do, instead of calling the
// library beside the teardown's release of it.
TEST(TuningSession, TheHandlersRestoreNeverRunsBesideTheTeardown) {
  const ShortEndOfProcessBudget budget(std::chrono::milliseconds(0));
  SessionRig rig;
  int prefMaxWrites = 0;
  rig.platform.library.onCall = [&](const std::string& call) {
    if (call != kExecute + kCmdSetPrefMax || ++prefMaxWrites != 3) return;
    // The teardown's write: the handler comes while it lasts.
    rig.handler = std::thread([&] { rig.handlerResult = HandleConsoleCtrl(2); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  };
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_FALSE(rig.handlerResult);
  EXPECT_EQ(rig.platform.library.Count(kExecute + kCmdSetPrefMax), 3);
  EXPECT_EQ(
      LastCalls(rig.platform.library.calls, 6),
      (std::vector<std::string>{kExecute + kCmdSetPrefMax, "DisconnectSession", "DestroySession",
                                "Uninitialize", "fwStopStream 4242", "fwShutdown"}));
  EXPECT_EQ(rig.console.Err(), "");
}

// A second session while one runs would share the first one's process-wide state: it is
// refused at once, before it reads anything or calls anyone, and the first goes on.
TEST(TuningSession, ASecondSessionWhileOneRunsIsRefusedAtOnce) {
  SessionRig rig;
  rig.EndlessSamples();
  // A target that ends, so that a second session that did run would end too.
  FakeSessionServices second;
  FakeSample gone;
  gone.fpsStatus = FW_STATUS_PROCESS_NOT_EXIST;
  second.metrics.samples = {gone};
  int32_t secondResult = 0;
  rig.system.metrics.onCall = [&](const std::string& call) {
    if (call != "fwGetGPUData") return;
    std::thread([&] {
      secondResult =
          RunTuningSession("Spaceship.exe", "1", second.Services(), rig.platform.session);
    }).join();
    HandleConsoleCtrl(0);
  };
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_EQ(secondResult, -1);
  EXPECT_TRUE(second.calls.empty());
  EXPECT_TRUE(second.metrics.calls.empty());
  const std::string out = rig.console.Out();
  const size_t at = out.find(kSessionRunningLine);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.find(kConfigLine, at), std::string::npos) << "the second read the configuration";
  EXPECT_EQ(std::string(kSessionRunningLine),
            "A tuning session is already running in this process\n");
  EXPECT_EQ(out.substr(out.size() - kTeardown.size()), kTeardown);
  EXPECT_EQ(rig.platform.library.Count("CreateSession"), 1);
  // Once the first has ended, a session runs again.
  SessionRig next;
  EXPECT_EQ(next.Run(), 0);
}

// A sign-out or a shutdown reaches a process with user32.dll through its windows: the
// session's watch calls the handler from its own thread, and the process is ended once the
// handler returns. The handler ends the session at once and returns after its teardown.
TEST(TuningSession, AnEndingUserSessionEndsTheSessionAndWaitsForItsTeardown) {
  SessionRig rig;
  rig.EndlessSamples();
  rig.EndSessionOnceSampling(true);
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_EQ(rig.prefMaxWhenHandled, 10000u);
  const std::vector<std::string> tail = {kExecute + kCmdSetPrefMax, "DisconnectSession",
                                         "DestroySession",          "Uninitialize",
                                         "fwStopStream 4242",       "fwShutdown"};
  // Here the snapshot includes the PrefMax command, which fixes its place before the framework
  // session is closed.
  EXPECT_EQ(LastCalls(rig.callsWhenHandled, tail.size()), tail);
  EXPECT_EQ(rig.system.endSession.running, 0);
  const std::string out = rig.console.Out();
  EXPECT_EQ(out.substr(out.size() - kTeardown.size()), kTeardown);
}

// A sign-out that was cancelled (WM_ENDSESSION with FALSE): the session goes on sampling.
TEST(TuningSession, ACancelledEndOfTheUserSessionChangesNothing) {
  SessionRig rig;
  rig.EndlessSamples();
  int gpuQueries = 0;
  rig.system.metrics.onCall = [&](const std::string& call) {
    if (call != "fwGetGPUData") return;
    ++gpuQueries;
    // The hook runs on the sampling thread and joins the notifying thread at once. This works only
    // because a cancelled notice returns without waiting for a teardown; if it waited, both
    // threads would be stuck.
    if (gpuQueries == 1) std::thread([&] { rig.system.endSession.handler(false); }).join();
    // Two sampling rounds after the notice, PrefMax is read before the final teardown can raise it
    // again.
    if (gpuQueries == 3) rig.prefMaxWhenHandled = rig.platform.library.prefMax;
    // The samples are endless, so the test has to end the session itself.
    if (gpuQueries == 4) HandleConsoleCtrl(0);
  };
  EXPECT_EQ(rig.Run(), 0);
  EXPECT_EQ(gpuQueries, 4) << "sampling went on after the cancelled notice";
  // A teardown triggered by the notice would have put 10000 here.
  EXPECT_LT(rig.prefMaxWhenHandled, 10000u) << "PrefMax was left as the controller set it";
  EXPECT_EQ(rig.platform.library.prefMax, 10000u);
}

// Without a window (no desktop, no display) the session runs as it would with one, and
// says once that a sign-out or a shutdown will not put PrefMax back.
TEST(TuningSession, WithoutAnEndSessionWatchItRunsAndSaysSoOnce) {
  SessionRig rig;
  rig.system.endSession.available = false;
  EXPECT_EQ(rig.Run(), 0);
  const std::string out = rig.console.Out();
  const std::string line = kNoEndSessionWatchLine;
  // Spelling the text out pins the wording, which a comparison with the constant alone would not
  // do.
  EXPECT_EQ(line,
            "Unable to create the end-session window: a sign-out or shutdown will not restore "
            "PrefMax\n");
  const size_t at = out.find(line);
  ASSERT_NE(at, std::string::npos) << out;
  // Searching from one character further on skips the first occurrence and finds a second one if
  // there is any.
  EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "said once only: " << out;
  EXPECT_LT(at, out.find("NEXA Init ...\n")) << "said before the framework session opens";
  // Cuts off as many final characters as kEcho and kTeardown have together and requires kEcho at
  // the start. An extra line after the echo would shift the cut and fail.
  EXPECT_EQ(out.substr(out.size() - (kEcho.size() + kTeardown.size())).rfind(kEcho, 0), 0u) << out;
  EXPECT_EQ(rig.platform.library.prefMax, 10000u);
  EXPECT_EQ(rig.platform.library.Count("fwGetGPUData"), 1);
  // With a watch, nothing is said.
  SessionRig watched;
  // The second rig lives inside the first one's life and is destroyed before it, so the working
  // directories are put back in the right order.
  EXPECT_EQ(watched.Run(), 0);
  EXPECT_EQ(watched.console.Out().find(line), std::string::npos);
}

// The watch ends with the session on every way out, after the session's last step (its
// thread may be waiting in the handler for that step).
TEST(TuningSession, TheEndSessionWatchEndsAfterTheTeardownOnEveryWayOut) {
  const struct {
    const char* name;
    std::function<void(SessionRig&)> arrange;
    int32_t result;
  } kCases[] = {
      {"the target ends", [](SessionRig&) {}, 0},
      {"Ctrl-C",
       [](SessionRig& r) {
         r.EndlessSamples();
         r.system.metrics.onCall = [](const std::string& call) {
           if (call == "fwGetGPUData") HandleConsoleCtrl(0);
         };
       },
       0},
      {"the user's session ends",
       [](SessionRig& r) {
         r.EndlessSamples();
         r.EndSessionOnceSampling(true);
       },
       0},
      {"no framework session", [](SessionRig& r) { r.platform.system.attributes.clear(); }, -1},
      {"no sampling thread", [](SessionRig& r) { r.system.threads.starts = false; }, -1},
      {"the framework raises when PrefMax is first set",
       [](SessionRig& r) {
         r.RaiseFromPlatform(kExecute + kCmdSetPrefMax, 1,
                             [] { throw std::runtime_error("pipe closed"); });
       },
       -1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SessionRig rig;
    c.arrange(rig);
    // Starts as false, so a watch that never reports its end fails the row.
    bool configFreedWhenEnded = false;
    uint32_t prefMaxWhenEnded = 0;
    // Runs at the moment the watch ends, which allows the state then to be compared with the state
    // after Run.
    rig.system.endSession.onEnd = [&] {
      // An emptied list stands for the session's last step, since the configuration is freed after
      // the libraries are closed.
      configFreedWhenEnded = TuningState.ConfigList.empty();
      prefMaxWhenEnded = rig.platform.library.prefMax;
    };
    EXPECT_EQ(rig.Run(), c.result);
    EXPECT_EQ(rig.system.endSession.running, 0);
    EXPECT_EQ(rig.system.calls.back(), "end-session watch ended");
    EXPECT_TRUE(configFreedWhenEnded) << "the watch ended before the session's last step";
    // Equal values show that PrefMax did not change between the end of the watch and the return of
    // Run.
    EXPECT_EQ(prefMaxWhenEnded, rig.platform.library.prefMax);
  }
}

TEST(TuningSession, AProcessorNameOfAnyClaimedSizeIsAskedForWithABoundedBuffer) {
  SessionRig rig;
  // The largest 32-bit size: the session must ask with a buffer of 1024 and not allocate what the
  // library claims. The ordinary run asks with 18.
  rig.system.metrics.cpuNameSize = 0xFFFFFFFF;
  EXPECT_EQ(rig.Run(), 0);
  const auto& calls = rig.system.metrics.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fwGetCpuName buffer 1024"), calls.end());
}

TEST(TuningSession, ASecondSessionReadsItsOwnConfiguration) {
  SessionRig rig;
  EXPECT_EQ(rig.Run(), 0);
  // Opening the stream truncates the file, so the second session finds an empty list. An entry
  // kept from the first session would still match the target name and hide the error.
  std::ofstream(rig.folder.path() / "pnp_conf.json") << "[]";
  rig.system.metrics.samples = {FakeSample{}};
  EXPECT_EQ(rig.Run(), -1);
  const std::string out = rig.console.Out();
  EXPECT_NE(out.find("Spaceship.exe: target process setting error\n"), std::string::npos) << out;
}

TEST(ConsoleCtrl, TakesCtrlCAndLeavesEveryOtherEvent) {
  // The flag is shared by the whole process and an earlier session may have left it set.
  SessionState.ExitRequested = false;
  for (uint32_t type : {1u, 2u, 5u, 6u}) {
    // With no session running there is no teardown to wait for: the handler returns at once and
    // leaves the flag alone, unlike the same events during a session.
    EXPECT_FALSE(HandleConsoleCtrl(type)) << type;
    EXPECT_FALSE(SessionState.ExitRequested.load());
  }
  EXPECT_TRUE(HandleConsoleCtrl(0));
  EXPECT_TRUE(SessionState.ExitRequested.load());
  // Clears the flag again so that the request does not reach tests that run later.
  SessionState.ExitRequested = false;
}

}  // namespace
}  // namespace gearbox
