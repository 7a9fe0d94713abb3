// lumora-ctl against lumorahost.exe under Wine's control manager, with dmft-sim streaming:
// the state and the live record before the install, while it runs and after its stop, the
// selection written by name, and the rates.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "console_program.h"
#include "machine_registry.h"
#include "process_list.h"
#include "unique_handle.h"

namespace {

using win32_handles::UniqueRegistryKey;
using win32_handles::UniqueServiceHandle;
using wine_testing::ChildResult;
using wine_testing::RunChild;

// Runs the built programs as child processes and judges them by exit code, output and registry
// value. The long test is one story whose steps depend on their order: no service, install and
// start, a refused and an accepted selection, streaming, then stop. The fixture removes the
// service before and after it, so a run that broke off midway does not disturb the next. Since the
// service and the simulator change state in their own time, WaitForState and StatusShowing poll
// instead of reading once.
constexpr char kEffectsKey[] = "SOFTWARE\\Norvane\\Display\\DMFT";
constexpr char kNoRecord[] =
    "live state: none (the service is not running, or publishes no live state)\n";

// The quotes keep a folder with spaces in its path as one word of the command line.
std::string InBin(const std::string& program) {
  return "\"" + wine_testing::ProgramFolder() + program + "\"";
}
ChildResult Ctl(const std::string& arguments) {
  return RunChild(InBin("lumora-ctl.exe") + " " + arguments);
}

// 0 means that the service is not installed or cannot be queried; it is not one of the SERVICE_
// state values, so it cannot be confused with a real state.
DWORD ServiceState() {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  return service && ::QueryServiceStatus(service.get(), &status) ? status.dwCurrentState : 0;
}

bool WaitForState(DWORD state) {
  for (int waited = 0; waited < 30000 && ServiceState() != state; waited += 100) ::Sleep(100);
  // The state is read once more after the loop, so a change during the last sleep still counts.
  return ServiceState() == state;
}

DWORD Selection() {
  // A missing or wrongly typed value leaves this start value in place, which keeps it distinct
  // from a stored 0.
  DWORD value = 0xFFFFFFFF;
  DWORD size = sizeof value;
  ::RegGetValueA(HKEY_LOCAL_MACHINE, kEffectsKey, "KoSDKEffectEnum", RRF_RT_REG_DWORD, nullptr,
                 &value, &size);
  return value;
}

// Stops and removes the service whatever an earlier run left, and waits for its process.
void Uninstall() {
  if (ServiceState() != 0) {
    // The result is not used: the removal is tried whether or not the service came up within the
    // wait.
    WaitForState(SERVICE_RUNNING);
    RunChild(InBin("lumorahost.exe") + " -remove");
  }
  EXPECT_EQ(wine_testing::EndProcessesNamed(L"lumorahost.exe", 30000), 0);
}

// Cleaning in the constructor covers leftovers of an earlier run, and the destructor also deletes
// the effects key so that no selection outlives the test.
class LumoraCtlTest : public ::testing::Test {
 protected:
  LumoraCtlTest() { Uninstall(); }
  ~LumoraCtlTest() override {
    Uninstall();
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey);
  }
};

// `status` until its output holds `text`, within 20 s; the last output.
std::string StatusShowing(const std::string& text) {
  std::string out;
  // The 20 s count the sleeps alone; the time that each run of the program takes comes on top. On
  // a timeout the last output is returned, so the caller's check can print it.
  for (int waited = 0; waited < 20000; waited += 200) {
    out = Ctl("status").out;
    if (out.find(text) != std::string::npos) break;
    ::Sleep(200);
  }
  return out;
}

TEST_F(LumoraCtlTest, StatusEffectsAndWatchFollowTheRunningService) {
  ChildResult status = Ctl("status");
  EXPECT_EQ(status.exitCode, 3u);
  EXPECT_EQ(status.out, std::string("service: LumoraSvc is not installed\n") + kNoRecord);

  ASSERT_TRUE(wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", 0));
  ASSERT_EQ(RunChild(InBin("lumorahost.exe") + " -install").exitCode, 0u);
  RunChild("sc.exe start LumoraSvc");
  ASSERT_TRUE(WaitForState(SERVICE_RUNNING));

  // A wrong name writes nothing.
  const ChildResult wrong = Ctl("effects blur=2 sparkle");
  EXPECT_EQ(wrong.exitCode, 2u);
  EXPECT_EQ(wrong.err,
            "lumora-ctl: unknown effect \"sparkle\" (known: blur, replacement, mode, framing, "
            "beauty, lighting, off)\n");
  EXPECT_EQ(Selection(), 0u);
  // So does a word that selects no effect.
  for (const char* noEffect : {"mode=1", "lighting", "mode=0"}) {
    const ChildResult refused = Ctl(std::string("effects ") + noEffect);
    EXPECT_EQ(refused.exitCode, 2u) << noEffect;
    EXPECT_NE(refused.err.find("lumora-ctl: "), std::string::npos) << refused.err;
    EXPECT_EQ(Selection(), 0u) << noEffect;
  }

  const ChildResult effects = Ctl("effects Blur=2 FRAMING beauty=1");
  EXPECT_EQ(effects.exitCode, 0u) << effects.err;
  EXPECT_EQ(effects.out,
            "KoSDKEffectEnum = 0x10121: blur level 2, auto framing, face beauty level 1\n");
  EXPECT_EQ(Selection(), 0x10121u);

  // 30 s of frames: the status and watch steps below run while it streams, even on a
  // loaded machine where each start of a program under Wine takes a while.
  wine_testing::ConsoleProgram sim(InBin("dmft-sim.exe") + " --phase 640x480,nv12,900,30");
  ASSERT_TRUE(sim.WaitForOutput("dmft-sim: connected to the service", 10000)) << sim.Output();
  const std::string running =
      StatusShowing("effects: blur level 2, auto framing, face beauty level 1");
  EXPECT_NE(running.find("service: LumoraSvc is running\nlive state: running\n"
                         "effects: blur level 2, auto framing, face beauty level 1\n"),
            std::string::npos)
      << running;
  const std::string connected = StatusShowing("DMFT: connected, 640x480 NV12, stride 640\n");
  EXPECT_NE(connected.find("DMFT: connected, 640x480 NV12, stride 640\n"), std::string::npos)
      << connected;
  EXPECT_EQ(Ctl("status").exitCode, 0u);

  const ChildResult watch = Ctl("watch --count 2");
  EXPECT_EQ(watch.exitCode, 0u);
  size_t lines = 0;
  for (size_t at = watch.out.find(" passed through/s\n"); at != std::string::npos;
       at = watch.out.find(" passed through/s\n", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 2u) << watch.out;
  // No line starts with a rate of 0 ("30.0 requests/s" holds "0.0 requests/s" too).
  EXPECT_EQ(("\n" + watch.out).find("\n0.0 requests/s"), std::string::npos)
      << "dmft-sim streams" << watch.out;

  uint32_t code = 99;
  ASSERT_TRUE(sim.WaitForExit(120000, code)) << sim.Output();
  EXPECT_EQ(code, 0u) << sim.Output();
  const std::string after = Ctl("status").out;
  EXPECT_EQ(after.find("frames: 0 requests"), std::string::npos) << after;
  EXPECT_EQ(after.find(" 0 processed"), std::string::npos) << after;

  RunChild("sc.exe stop LumoraSvc");
  ASSERT_TRUE(WaitForState(SERVICE_STOPPED));
  status = Ctl("status");
  EXPECT_EQ(status.exitCode, 3u);
  EXPECT_EQ(status.out, std::string("service: LumoraSvc is stopped\n") + kNoRecord);
  const ChildResult gone = Ctl("watch --count 1");
  EXPECT_EQ(gone.exitCode, 3u);
  EXPECT_EQ(gone.out, kNoRecord);

  const ChildResult off = Ctl("Effects OFF");
  EXPECT_EQ(off.exitCode, 0u);
  EXPECT_EQ(off.out, "KoSDKEffectEnum = 0x0: no effects\n");
  EXPECT_EQ(Selection(), 0u);
}

// A service that started before the effects key existed gets the selection that
// lumora-ctl writes later, which says that it made the key.
TEST_F(LumoraCtlTest, ASelectionWrittenAfterTheServiceStartedWithoutTheKeyReachesIt) {
  ASSERT_EQ(RunChild(InBin("lumorahost.exe") + " -install").exitCode, 0u);
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey);
  RunChild("sc.exe start LumoraSvc");
  ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
  StatusShowing("effects: no effects");

  const ChildResult effects = Ctl("effects blur=2");
  EXPECT_EQ(effects.exitCode, 0u) << effects.err;
  EXPECT_EQ(effects.out,
            "HKLM\\SOFTWARE\\Norvane\\Display\\DMFT was missing: created it (a service that "
            "started before it existed waits for it)\n"
            "KoSDKEffectEnum = 0x21: blur level 2\n");
  // The watch has it; the worker sets it up at the next frame.
  const std::string requested = StatusShowing("being set up: blur level 2\n");
  EXPECT_NE(requested.find("being set up: blur level 2\n"), std::string::npos) << requested;

  const ChildResult sim = RunChild(InBin("dmft-sim.exe") + " --phase 640x480,nv12,150,30");
  EXPECT_EQ(sim.exitCode, 0u) << sim.out;
  const std::string after = Ctl("status").out;
  EXPECT_EQ(after.find(" 0 processed"), std::string::npos) << after;
  EXPECT_NE(after.find("effects: blur level 2\n"), std::string::npos) << after;
}

TEST(LumoraCtl, HelpVersionAndABadCommandLine) {
  for (const char* switches : {"--help", "-h", "/?", "--HELP", "-H", "help"}) {
    SCOPED_TRACE(switches);
    const ChildResult help = Ctl(switches);
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_EQ(help.out.rfind("usage: lumora-ctl status\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  const ChildResult unknown = Ctl("/h");
  EXPECT_EQ(unknown.exitCode, 2u);
  EXPECT_EQ(unknown.out, "");
  EXPECT_EQ(unknown.err, "lumora-ctl: unknown command \"/h\" (see lumora-ctl --help)\n");
  const ChildResult version = Ctl("--version");
  EXPECT_EQ(version.exitCode, 0u);
  EXPECT_EQ(version.out, std::string("lumora-ctl ") + LUMORA_VERSION + "\n");
  const ChildResult bad = Ctl("watch --count x");
  EXPECT_EQ(bad.exitCode, 2u);
  EXPECT_EQ(bad.err, "lumora-ctl: --count needs a number from 1\n");
}

}  // namespace
