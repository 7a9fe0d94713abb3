// Bring-up and teardown of the SDK against a fake: the GPU rule, each step that fails and
// what stays alive, the teardown's order and refusals, a repeated bring-up, the duration.
#include "engine/bringup/sdk_bringup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/testing/fake_media_clock.h"

namespace engine {
namespace {

using testing::Device;
using testing::FakeSdk;
using Strings = std::vector<std::string>;

// Runs the real bring-up and teardown with sdk_ as the factory. Calls and Messages empty what they
// return, so each check sees only what happened since the previous one; a test that is not
// interested in a step calls them and drops the result.
class SdkBringUp : public ::testing::Test {
 protected:
  ~SdkBringUp() override {
    // Whatever a test left goes, so the next one starts with nothing.
    sdk_.statuses.clear();
    // The destructor's body runs before the members are destroyed, so sdk_ and log_ still exist
    // for this call. The statuses have to be cleared first, or a release set to fail would be
    // refused here again.
    TeardownKoSDKSupport(Sdk);
  }
  Strings Messages() {
    Strings texts;
    // Narrow messages were widened byte by byte when recorded, so narrowing each character gives
    // back the original text.
    for (const auto& entry : log_.Entries())
      texts.emplace_back(entry.second.begin(), entry.second.end());
    log_.Clear();
    return texts;
  }
  Strings Calls() { return std::exchange(sdk_.calls, {}); }

  diagnostics::testing::RecordingEventLog log_;
  diagnostics::testing::DiagnosticModeScope mode_{1};
  testing::FakeMediaClock clock_;
  SdkObjects Sdk;
  FakeSdk sdk_;
};

TEST_F(SdkBringUp, ASuccessfulBringUpAndTeardownInOrder) {
  sdk_.devices = {Device(1, "Discrete A"), Device(0, "Integrated B")};
  // The bring-up reads the clock once at its start and once at its end. The difference of
  // 15,000,000 units of 100 ns is the 1500 ms in the last message.
  clock_.readings = {20'000'000, 35'000'000};  // 1.5 s apart
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 0);
  // Two devices take three enumeration calls: the one with index 2 learns that the list has ended.
  EXPECT_EQ(Calls(), (Strings{"CreateRenderer", "EnumerateDevice 0", "EnumerateDevice 1",
                              "EnumerateDevice 2", "CreateDevice", "CreateContext"}));
  EXPECT_EQ(
      Messages(),
      (Strings{"Starting initializating KoSDK...\n", "Create Ko SDK Vima Instance OK!\n",
               "Index: 0, deviceInfo.name: Discrete A is found!\n",
               "Index: 1, deviceInfo.name: Integrated B is found!\n", "iGPU is selected.\n",
               "InitKoSDKSupportThreadFunction, exist result : isKoSDKSupportInitialized = 1\n",
               "KoSDK Initialization in 1500 ms.\n"}));
  // The record given to CreateDevice is the one at index 1: the integrated GPU wins although a
  // discrete one is listed first.
  EXPECT_EQ(std::string(sdk_.createdWith.name), "Integrated B");
  EXPECT_EQ(Sdk.isKoSDKSupportInitialized.load(), 1);
  EXPECT_EQ(Sdk.hKoDevice.load(), FakeSdk::kDevice);
  EXPECT_EQ(Sdk.hKoContext.load(), FakeSdk::kContext);

  EXPECT_EQ(TeardownKoSDKSupport(Sdk), 0);
  EXPECT_EQ(Calls(), (Strings{"DestroyContext", "DestroyDevice", "DestroyRenderer"}));
  EXPECT_EQ(Messages(), Strings{"TeardownKoSDKSupport return: OK (0)\n"});
  EXPECT_EQ(Sdk.pKoRenderer.load(), nullptr);
  EXPECT_EQ(Sdk.hKoDevice.load(), nullptr);
  EXPECT_EQ(Sdk.hKoContext.load(), nullptr);
  EXPECT_EQ(Sdk.isKoSDKSupportInitialized.load(), 1);  // the teardown leaves the flag alone
}

TEST_F(SdkBringUp, TheGpuRule) {
  struct Case {
    const char* name;
    std::vector<KoExpDeviceInfo> devices;
    bool endless;
    std::string chosen;     // empty: none
    std::string selection;  // the message of the choice
  };
  const std::string longName(128, 'N');  // fills its field, no terminator
  const Case cases[] = {
      {"integrated after discrete",
       {Device(1, "D1"), Device(0, "I1"), Device(0, "I2")},
       false,
       "I1",
       "iGPU is selected.\n"},
      {"two discrete", {Device(1, "D1"), Device(2, "D2")}, false, "D1", "dGPU is selected! D1\n"},
      {"a name without terminator",
       {Device(1, longName)},
       false,
       longName,
       "dGPU is selected! " + longName + "\n"},
      {"none", {}, false, "", "No available Norvane GPU devices found !\n"},
      {"a list that never ends", {}, true, "Endless 0", "dGPU is selected! Endless 0\n"},
  };
  // The cases share one fixture, so each ends with a teardown and with the calls and messages
  // emptied.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdk_.devices = c.devices;
    sdk_.endless = c.endless;
    EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), c.chosen.empty() ? 1 : 0);
    const Strings messages = Messages();
    // Searched for rather than compared by position, since the number of "Index:" messages before
    // it differs from case to case.
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.selection), messages.end());
    const Strings calls = Calls();
    if (c.chosen.empty()) {
      // An empty list ends the bring-up before CreateDevice. The case before this one did choose a
      // device, so an empty chosenDevice also shows that the bring-up resets the old choice.
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateDevice"), 0);
      EXPECT_EQ(Sdk.hKoDevice.load(), nullptr);
      EXPECT_FALSE(Sdk.chosenDevice);
    } else {
      // The length is bounded by the field, because the name of 128 characters has no terminator
      // to stop at.
      EXPECT_EQ(std::string(sdk_.createdWith.name, strnlen(sdk_.createdWith.name, 128)), c.chosen);
      // The choice is kept for the live state.
      ASSERT_TRUE(Sdk.chosenDevice);
      // Compares the whole record and not just the name, so the kept choice is exactly what
      // CreateDevice received.
      EXPECT_EQ(std::memcmp(&*Sdk.chosenDevice, &sdk_.createdWith, sizeof(KoExpDeviceInfo)), 0);
    }
    if (c.endless) {
      // 64 devices taken, one more call to see whether the list ends, then reported.
      EXPECT_EQ(std::count_if(
                    calls.begin(), calls.end(),
                    [](const std::string& call) { return call.rfind("EnumerateDevice", 0) == 0; }),
                65);
      EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                              [](const std::string& m) { return m.rfind("Index: ", 0) == 0; }),
                64);
      EXPECT_NE(
          std::find(messages.begin(), messages.end(),
                    "Device enumeration stopped after 64 devices: the SDK's list does not end.\n"),
          messages.end());
    }
    sdk_.endless = false;
    TeardownKoSDKSupport(Sdk);
    Calls();
    Messages();
  }
}

TEST_F(SdkBringUp, EachFailingStepKeepsWhatWasCreatedAndTheTeardownReleasesExactlyThat) {
  struct Case {
    const char* name;
    bool createFails;
    bool noDevices;
    std::string failingOperation;
    std::string message;
    Strings teardownCalls;
  };
  const Case cases[] = {
      {"no interface", true, false, "", "Create Ko SDK Vima Instance failed!\n", {}},
      {"no device listed",
       false,
       true,
       "",
       "No available Norvane GPU devices found !\n",
       {"DestroyRenderer"}},
      {"device refused",
       false,
       false,
       "CreateDevice",
       "SDK CreateDevice failed!\n",
       {"DestroyRenderer"}},
      {"context refused",
       false,
       false,
       "CreateContext",
       "SDK CreateContext failed!\n",
       {"DestroyDevice", "DestroyRenderer"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sdk_.createFails = c.createFails;
    sdk_.devices =
        c.noDevices ? std::vector<KoExpDeviceInfo>{} : std::vector<KoExpDeviceInfo>{Device(0, "I")};
    // The entry makes the named operation return -3, which stands for any status other than
    // success.
    if (!c.failingOperation.empty()) sdk_.statuses[c.failingOperation] = -3;
    EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 1);
    // The bring-up returns right after reporting a failure, so the failure's message is the last
    // one.
    EXPECT_EQ(Messages().back(), c.message);
    EXPECT_EQ(Sdk.isKoSDKSupportInitialized.load(), 0);
    EXPECT_EQ(Sdk.pKoRenderer.load() != nullptr, !c.createFails);
    // Only a failure at CreateContext comes late enough for a device to exist.
    EXPECT_EQ(Sdk.hKoDevice.load() != nullptr, c.failingOperation == "CreateContext");
    EXPECT_EQ(Sdk.hKoContext.load(), nullptr);
    // Drops the bring-up's calls, so that the comparison below sees the teardown's alone.
    Calls();
    // The faults go before the teardown, and also so that the next case starts without them.
    sdk_.statuses.clear();
    sdk_.createFails = false;
    EXPECT_EQ(TeardownKoSDKSupport(Sdk), 0);
    // A step that failed stored no handle, so nothing is destroyed for it: a refused context gives
    // DestroyDevice and DestroyRenderer, but no DestroyContext.
    EXPECT_EQ(Calls(), c.teardownCalls);
    EXPECT_EQ(Messages(), Strings{"TeardownKoSDKSupport return: OK (0)\n"});
    EXPECT_EQ(Sdk.pKoRenderer.load(), nullptr);
    EXPECT_EQ(Sdk.hKoDevice.load(), nullptr);
  }
}

TEST_F(SdkBringUp, ARefusedReleaseStopsTheTeardownAndALaterOneFinishesIt) {
  ASSERT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 0);
  Calls();
  Messages();
  sdk_.statuses["DestroyContext"] = -7;
  EXPECT_EQ(TeardownKoSDKSupport(Sdk), -1);
  // The teardown stops at the first refusal: the device and the interface are not touched while
  // the context is still there.
  EXPECT_EQ(Calls(), Strings{"DestroyContext"});
  const Strings contextRefused = Messages();
  ASSERT_EQ(contextRefused.size(), 1u);
  EXPECT_EQ(contextRefused[0], "DestroyContext] failed!KoExpVimaStatus = -7, GetLastError = 87 \n");
  EXPECT_EQ(Sdk.hKoContext.load(), FakeSdk::kContext);
  EXPECT_EQ(Sdk.hKoDevice.load(), FakeSdk::kDevice);

  // Replaces the whole map, so the context's fault is gone and the device now refuses. This
  // teardown gets one step further than the last.
  sdk_.statuses = {{"DestroyDevice", -8}};
  EXPECT_EQ(TeardownKoSDKSupport(Sdk), -1);
  EXPECT_EQ(Calls(), (Strings{"DestroyContext", "DestroyDevice"}));
  const Strings deviceRefused = Messages();
  ASSERT_EQ(deviceRefused.size(), 1u);
  EXPECT_EQ(deviceRefused[0], "[DestroyDevice] failed!KoExpVimaStatus = -8, GetLastError = 87 \n");
  EXPECT_EQ(Sdk.hKoContext.load(), nullptr);  // released, so never released twice
  EXPECT_NE(Sdk.pKoRenderer.load(), nullptr);

  sdk_.statuses.clear();
  EXPECT_EQ(TeardownKoSDKSupport(Sdk), 0);
  // The third attempt resumes at the device, the first handle still set, and runs to the end.
  EXPECT_EQ(Calls(), (Strings{"DestroyDevice", "DestroyRenderer"}));
}

TEST_F(SdkBringUp, ASecondBringUpTearsTheFirstDown) {
  ASSERT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 0);
  Calls();
  Messages();
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 0);
  const Strings calls = Calls();
  ASSERT_GE(calls.size(), 4u);
  // Only the first four calls matter here: the old objects are all released before the new
  // interface is created. The enumeration and the creation of the device and context follow.
  EXPECT_EQ(Strings(calls.begin(), calls.begin() + 4),
            (Strings{"DestroyContext", "DestroyDevice", "DestroyRenderer", "CreateRenderer"}));
  const Strings messages = Messages();
  ASSERT_GE(messages.size(), 3u);
  // Index 0 is the "Starting" message, which comes before the check for an earlier interface.
  EXPECT_EQ(messages[1], "KoExpDevice has been initlizated. Call TeardownKoSDKSupport()\n");
  EXPECT_EQ(messages[2], "TeardownKoSDKSupport return: OK (0)\n");

  // An interface left without a device is released too, not leaked.
  sdk_.devices.clear();
  // Releases the complete set first, so the failing bring-up below leaves an interface and nothing
  // else.
  TeardownKoSDKSupport(Sdk);
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 1);
  Calls();
  sdk_.devices = {Device(0, "I")};
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 0);
  // With neither context nor device stored, releasing the interface is the first call of the new
  // bring-up.
  EXPECT_EQ(Calls().front(), "DestroyRenderer");

  // A teardown that is refused makes the second bring-up give up.
  sdk_.statuses["DestroyContext"] = -7;
  EXPECT_EQ(InitKoSDKSupportThreadFunction(Sdk, clock_, sdk_), 1);
  // No CreateRenderer follows the refusal, so the old interface is not overwritten. The fixture's
  // destructor clears the fault and releases what is left.
  EXPECT_EQ(Calls(), Strings{"DestroyContext"});
}

TEST_F(SdkBringUp, ATeardownWithoutAnInterfaceCallsNothing) {
  // Having nothing to release counts as success, with the same closing message as a full teardown.
  EXPECT_EQ(TeardownKoSDKSupport(Sdk), 0);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(Messages(), Strings{"TeardownKoSDKSupport return: OK (0)\n"});
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The system's clock counts in 100-ns units: a pause of 50 ms reads as about 500,000.
TEST(SystemMediaClock, CountsInHundredsOfNanoseconds) {
  MediaClock& clock = SystemMediaClock();
  const int64_t start = clock.Now();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const int64_t elapsedMs = ElapsedMilliseconds(start, clock.Now());
  // The bounds catch a wrong unit. A clock counting microseconds would turn the 50 ms into about
  // 5, below the lower bound, and one counting nanoseconds into at least 5000, outside the upper.
  // Between them there is room for a coarse clock and for a sleep that lasts longer on a busy
  // machine.
  EXPECT_GE(elapsedMs, 40);
  EXPECT_LT(elapsedMs, 5000);
}

}  // namespace
}  // namespace engine
