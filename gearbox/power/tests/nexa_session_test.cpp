// The process-wide session: bring-up once, its failure paths, and teardown.
#include "power/nexa_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "power/platform_commands.h"
#include "power/tests/fake_framework.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;
using testing::FakeFramework;
using Calls = std::vector<std::string>;

// Drives a session against a fake framework that records the library's calls and can inject
// statuses, missing slots or a changed header. Open loads and initializes the library, creates and
// connects a session, then reads PL2; the tests check where each failure stops that path and what
// stays loaded. Release undoes the steps in reverse. Each test builds its own fake and sets its
// faults before the Open they are meant for.
const std::string kReadPl2 = std::string("Execute ") + kCmdGetPl2;

TEST(NexaGetSession, OpensOnceAndReadsPl2Once) {
  FakeFramework fake;
  fake.library.pl2 = 55000;
  ASSERT_EQ(fake.session.Open(), 0u);
  EXPECT_EQ(fake.library.calls,
            (Calls{"GetNexaInterface", "Initialize", "CreateSession", "ConnectSession", kReadPl2}));
  EXPECT_EQ(fake.session.Handle(), 42);
  EXPECT_EQ(fake.session.SavedPl2Limit(), 55000u);
  EXPECT_EQ(fake.library.commands.at(0).session, 42);

  // A different PL2 in the fake shows that the second Open keeps the 55000 saved by the first
  // instead of reading again.
  fake.library.pl2 = 60000;
  ASSERT_EQ(fake.session.Open(), 0u);
  EXPECT_EQ(fake.library.calls.size(), 5u) << "an open session makes no call at all";
  EXPECT_EQ(fake.session.SavedPl2Limit(), 55000u);
}

TEST(NexaGetSession, FailedCreateSessionStillReadsPl2WithNoSession) {
  for (uint32_t pl2Status : {0u, 7u}) {
    SCOPED_TRACE(pl2Status);
    FakeFramework fake;
    fake.library.createdSession = -1;
    fake.library.commandStatus[kCmdGetPl2] = pl2Status;
    CapturedConsole console;
    // Without a session the status of the PL2 read alone decides the result: 0 passes although the
    // handle stays -1, while 7 comes back as 7 and prints one line.
    EXPECT_EQ(fake.session.Open(), pl2Status);
    EXPECT_EQ(fake.library.Count("ConnectSession"), 0);
    ASSERT_EQ(fake.library.commands.size(), 1u);
    EXPECT_EQ(fake.library.commands[0].session, -1);
    EXPECT_EQ(fake.session.Handle(), -1);
    EXPECT_EQ(console.Err(), pl2Status == 0 ? "" : "GetPlatformPowerLimit(PL2) failed\n");
  }
}

TEST(NexaGetSession, RefusedConnectionCountsOneAttemptAndFailsNothing) {
  FakeFramework fake;
  fake.library.connectStatus = 5;
  // Status 5 from ConnectSession is only counted. No second try follows, the handle stays 42 and
  // Open still succeeds.
  EXPECT_EQ(fake.session.Open(), 0u);
  EXPECT_EQ(fake.library.Count("ConnectSession"), 1);
  EXPECT_EQ(fake.session.ConnectRetryCount(), 1u);
  EXPECT_EQ(fake.session.Handle(), 42);
}

TEST(NexaGetSession, ReportsABringUpThatFails) {
  const struct {
    const char* name;
    void (*arrange)(FakeFramework&);
    NexaStatus expected;
  } kCases[] = {
      {"library missing", [](FakeFramework& f) { f.system.attributes.clear(); }, 3000},
      {"Initialize fails", [](FakeFramework& f) { f.library.initializeStatus = 9; }, 9},
      {"header changed", [](FakeFramework& f) { f.library.changeHeader = true; }, 1002},
      {"ExecuteCommand missing", [](FakeFramework& f) { f.library.missingSlot = 9; }, 1400},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeFramework fake;
    c.arrange(fake);
    CapturedConsole console;
    // Each row stops before CreateSession. A failing Initialize passes its own 9 through, while
    // the other rows get a status chosen by the loader.
    EXPECT_EQ(fake.session.Open(), c.expected);
    EXPECT_EQ(console.Err(), "NexaCore_Init() failed\n");
    EXPECT_EQ(fake.library.Count("CreateSession"), 0);
    EXPECT_EQ(fake.session.Handle(), -1);
  }
}

TEST(NexaGetSession, RepeatedBringUpTakesTheEarlierLibraryDownFirst) {
  FakeFramework fake;
  fake.library.createdSession = -1;
  EXPECT_EQ(fake.session.Open(), 0u);
  EXPECT_EQ(fake.session.Handle(), -1);
  EXPECT_EQ(fake.system.loadedPaths.size(), 1u);

  // A handle of -1 counts as not open, so the next Open runs the whole bring-up again. It
  // uninitializes and frees the first load before loading a second time.
  fake.library.createdSession = 77;
  EXPECT_EQ(fake.session.Open(), 0u);
  EXPECT_EQ(fake.session.Handle(), 77);
  EXPECT_EQ(fake.system.loadedPaths.size(), 2u);
  EXPECT_EQ(fake.system.freed, 1) << "the first load is released before the second";
  EXPECT_EQ(fake.library.Count("Initialize"), 2);
  EXPECT_EQ(fake.library.Count("Uninitialize"), 1);
}

TEST(NexaGetSession, InitializeFailureLeavesTheLibraryLoadedUntilTheNextAttempt) {
  FakeFramework fake;
  fake.library.initializeStatus = 9;
  CapturedConsole console;
  EXPECT_EQ(fake.session.Open(), 9u);
  // The module record outlives the failed Initialize and nothing is freed yet. The next Open does
  // that cleanup first, which makes one free and two loads in the end.
  EXPECT_TRUE(fake.session.Loader().moduleRecord.has_value());
  EXPECT_EQ(fake.system.freed, 0);

  fake.library.initializeStatus = 0;
  EXPECT_EQ(fake.session.Open(), 0u);
  EXPECT_EQ(fake.system.freed, 1);
  EXPECT_EQ(fake.system.loadedPaths.size(), 2u);
}

TEST(NexaReleaseSession, ClosesTheSessionAndUnloads) {
  FakeFramework fake;
  ASSERT_EQ(fake.session.Open(), 0u);
  // Dropping the bring-up calls leaves just those of Release, so the comparison below fixes their
  // exact order.
  fake.library.calls.clear();
  fake.session.Release();
  EXPECT_EQ(fake.library.calls, (Calls{"DisconnectSession", "DestroySession", "Uninitialize"}));
  EXPECT_EQ(fake.session.Handle(), -1);
  EXPECT_EQ(fake.system.freed, 1);
  EXPECT_FALSE(fake.session.Loader().moduleRecord.has_value());
}

TEST(NexaReleaseSession, WithoutASessionStillUninitialisesAndUnloads) {
  FakeFramework fake;
  fake.library.createdSession = -1;
  ASSERT_EQ(fake.session.Open(), 0u);
  fake.library.calls.clear();
  fake.session.Release();
  EXPECT_EQ(fake.library.calls, (Calls{"Uninitialize"}));
  EXPECT_EQ(fake.system.freed, 1);

  // Nothing loaded at all: nothing to call, nothing to free.
  fake.session.Release();
  EXPECT_EQ(fake.library.calls, (Calls{"Uninitialize"}));
  EXPECT_EQ(fake.system.freed, 1);
}

TEST(NexaReleaseSession, SkipsMissingOptionalSlots) {
  FakeFramework fake;
  // Slot 7 is DisconnectSession. Open succeeds without it and Release goes straight on to
  // DestroySession, whereas a missing slot 9 makes the bring-up fail with 1400.
  fake.library.missingSlot = 7;
  ASSERT_EQ(fake.session.Open(), 0u);
  fake.library.calls.clear();
  fake.session.Release();
  EXPECT_EQ(fake.library.calls, (Calls{"DestroySession", "Uninitialize"}));
}

}  // namespace
}  // namespace gearbox
