// The effects service on Windows: the system's folders, the dispatcher's entry outside
// the control manager, and the foreground host as separate processes over the real named
// objects.
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "channel/dmft_channel.h"
#include "channel/frame_channel.h"
#include "child_process.h"
#include "console_program.h"
#include "diagnostics/tests/recording_event_log.h"
#include "os/event.h"
#include "os/shared_region.h"
#include "os/win32/unique_handle.h"
#include "service/service_base.h"
#include "service/testing/recording_status_sink.h"
#include "service/win32/service_entry.h"
#include "service/win32/windows_host_system.h"
#include "win32/named_channel.h"

namespace {

using wine_testing::ConsoleProgram;

// The quotes keep a folder with spaces in one piece on the command line. The name is appended
// directly because ProgramFolder ends with a separator.
std::string ForegroundHost() {
  return "\"" + wine_testing::ProgramFolder() + "lumora-foreground.exe\"";
}

// The host prints this once its worker thread runs. Tests wait for it before they touch the named
// objects, or check that a failed start never got so far.
constexpr char kRunning[] = "LumoraHostService ServiceWorkerEffectsThread starts.";

TEST(WindowsHostSystem, FoldersComeInTheirNarrowForm) {
  engine::win32::RegistryWatcher watcher;
  service::win32::WindowsHostSystem system(watcher);
  char folder[service::kFolderChars];
  // Starts at a value that success has to overwrite with 0.
  uint32_t error = 99;
  ASSERT_TRUE(system.ExecutableFolder(folder, error));
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(folder, wine_testing::ProgramFolder());
  EXPECT_TRUE(system.FolderExists(folder));
  // ExecutableFolder keeps the trailing backslash, so the name can be appended as it is.
  EXPECT_FALSE(system.FolderExists((std::string(folder) + "no such folder").c_str()));

  ASSERT_TRUE(system.LocalApplicationDataFolder(folder));
  EXPECT_TRUE(system.FolderExists(folder)) << folder;

  char narrow[service::kFolderChars];
  // Plain ASCII converts exactly at the first try, so the disk is never asked and the folder need
  // not exist.
  ASSERT_TRUE(service::win32::NarrowFolderPath(L"C:\\plain\\folder", narrow));
  EXPECT_STREQ(narrow, "C:\\plain\\folder");
}

TEST(WindowsHostSystem, AFolderWithoutANarrowNameGetsItsShortNameOrNone) {
  wchar_t temp[MAX_PATH];
  ASSERT_GT(::GetTempPathW(MAX_PATH, temp), 0u);
  // Chinese characters beside a Cyrillic letter are more than many code pages can hold, though
  // UTF-8 can. Short names may also be turned off on the volume, so the test accepts either result
  // and checks only what a success returns.
  const std::wstring folder = std::wstring(temp) + L"lumora \x6587\x5b57 \x0416";
  ::CreateDirectoryW(folder.c_str(), nullptr);
  char narrow[service::kFolderChars];
  if (service::win32::NarrowFolderPath(folder.c_str(), narrow)) {
    // Whatever narrow name came back names the same folder.
    const DWORD attributes = ::GetFileAttributesA(narrow);
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << narrow;
    // A question mark is the usual replacement for a character that did not convert, and no
    // Windows file name can contain one.
    EXPECT_EQ(std::strchr(narrow, '?'), nullptr) << narrow;
  }
  // A folder that does not exist has no short name to fall back on.
  EXPECT_FALSE(service::win32::NarrowFolderPath((folder + L"\\missing").c_str(), narrow));
  ::RemoveDirectoryW(folder.c_str());
}

TEST(ServiceEntry, AHandlerThatCannotBeRegisteredLeavesAnErrorEntryAndNoStatus) {
  diagnostics::testing::RecordingEventLog log;
  service::testing::RecordingStatusSink status;
  CServiceBase service(L"LumoraSvcNotRegistered", true, true, false, status);
  // ActiveService is a global pointer to a local object here, so it is cleared again before the
  // object goes out of scope.
  ActiveService.store(&service);
  // Called directly, not through the control manager's dispatcher, so the registration fails and
  // the entry returns before HandleStart. That is why no report is expected.
  ServiceEntry(0, nullptr);
  ActiveService.store(nullptr);
  EXPECT_TRUE(status.reports.empty());
  const auto entries = log.Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].type, 1);
  EXPECT_EQ(entries[0].source, L"LumoraSvcNotRegistered");
  // rfind from position 0 matches only a prefix. The code itself is left open, and the size check
  // below pins it to eight hex digits.
  EXPECT_EQ(entries[0].second.rfind(L"RegisterServiceCtrlHandler failed w/err 0x", 0), 0u)
      << std::string(entries[0].second.begin(), entries[0].second.end());
  EXPECT_EQ(entries[0].second.size(),
            std::wstring(L"RegisterServiceCtrlHandler failed w/err 0x").size() + 8);
}

TEST(ForegroundHost, ASecondInstanceIsRefusedAndTheFirstRunsOn) {
  ConsoleProgram first(ForegroundHost());
  ASSERT_TRUE(first.started());
  // The second instance may start only when the first surely holds the named objects; otherwise
  // either of them could be the one refused.
  ASSERT_TRUE(first.WaitForOutput(kRunning, 30000)) << first.Output();

  const wine_testing::ChildResult second = wine_testing::RunChild(ForegroundHost());
  ASSERT_TRUE(second.started);
  // 183 is ERROR_ALREADY_EXISTS, the 0x000000b7 in the error line below: the code that failed the
  // start is also the process's exit code.
  EXPECT_EQ(second.exitCode, 183u);
  EXPECT_NE(second.out.find("LumoraSvc OnStart with isKoSDKSupportInitialized=0\n"
                            "Lumora: It's already running. Exiting...\n"
                            "LumoraSvc: LumoraSvc should be running with only one instance!\n"),
            std::string::npos)
      << second.out;
  EXPECT_NE(second.out.find("LumoraSvc: Service Start failed. failed w/err 0x000000b7\n"),
            std::string::npos)
      << second.out;

  // The refused start must not have closed or reset objects that the first instance still uses.
  EXPECT_TRUE(dmft_sim::win32::ServiceAnswers()) << "the first instance no longer answers";
  // The end of its input is what tells the foreground host to stop; exit code 0 and the OnStop
  // line show that it went through the regular stop.
  first.CloseInput();
  uint32_t code = 99;
  ASSERT_TRUE(first.WaitForExit(30000, code)) << first.Output();
  EXPECT_EQ(code, 0u) << first.Output();
  EXPECT_NE(first.Output().find("LumoraSvc: LumoraSvc in OnStop\n"), std::string::npos);
}

TEST(ForegroundHost, AStartWhileAnotherProcessHoldsTheRegionFails) {
  // The test holds the region itself, with no host running. The child therefore gets as far as
  // creating the region, tries twice and gives up with 183.
  kernel::SharedRegion held =
      kernel::SharedRegion::Create(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
  ASSERT_TRUE(held);
  const wine_testing::ChildResult host = wine_testing::RunChild(ForegroundHost());
  EXPECT_EQ(host.exitCode, 183u);
  EXPECT_NE(host.out.find(">>>> CreateFileMapping returns ALREADY_EXISTS. Re-create it...\n"
                          ">>>> CreateFileMapping still returns ALREADY_EXISTS. Pleaser try to "
                          "re-run Lumora later.\n"),
            std::string::npos)
      << host.out;
  // The start ended before the monitoring thread was launched.
  EXPECT_EQ(host.out.find("Lumora thread is monitoring"), std::string::npos);
}

// The LOCAL pair is the host's own: objects that another process holds under the names
// it once had do not stop the start, and while the host runs no other process can open
// either name.
TEST(ForegroundHost, NoOtherProcessCanOpenTheLocalPair) {
  constexpr const char* kFormerStart = "Global\\KVR_DMFT_LOCAL_EventStartProcess";
  constexpr const char* kFormerComplete = "Global\\KVR_DMFT_LOCAL_EventCompleteProcess";
  {
    const kernel::win32::UniqueKernelHandle event(
        ::CreateEventA(nullptr, FALSE, TRUE, kFormerStart));
    const kernel::win32::UniqueKernelHandle mutex(::CreateMutexA(nullptr, FALSE, kFormerComplete));
    ASSERT_TRUE(event && mutex);
    ConsoleProgram host(ForegroundHost());
    ASSERT_TRUE(host.WaitForOutput(kRunning, 30000)) << host.Output();
    EXPECT_EQ(::WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0)
        << "the host took the other process's event";
    host.CloseInput();
    uint32_t code = 99;
    ASSERT_TRUE(host.WaitForExit(30000, code));
    EXPECT_EQ(code, 0u) << host.Output();
  }
  ConsoleProgram host(ForegroundHost());
  ASSERT_TRUE(host.WaitForOutput(kRunning, 30000)) << host.Output();
  for (const char* name : {kFormerStart, kFormerComplete}) {
    SCOPED_TRACE(name);
    const kernel::win32::UniqueKernelHandle opened(
        ::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, name));
    const DWORD error = ::GetLastError();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  host.CloseInput();
  uint32_t code = 99;
  ASSERT_TRUE(host.WaitForExit(30000, code));
  EXPECT_EQ(code, 0u) << host.Output();
}

TEST(ForegroundHost, TheStopReleasesADmftThatKeepsSending) {
  ConsoleProgram host(ForegroundHost());
  ASSERT_TRUE(host.WaitForOutput(kRunning, 30000)) << host.Output();
  kernel::SharedRegion region =
      kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
  kernel::Event start = kernel::Event::Open(DMFT_EVENT_START_PROCESS);
  kernel::Event complete = kernel::Event::Open(DMFT_EVENT_COMPLETE_PROCESS);
  ASSERT_TRUE(region && start && complete);
  auto* record = static_cast<DMFTSharedData*>(region.data());
  // Volatile, because another process changes the value: the loop below has to read it from the
  // shared memory each time. It is 1 while the service runs and 0 once it has stopped.
  volatile uint32_t* status = &record->dwServerStatus;

  std::atomic<int> answered{0}, unanswered{0};
  std::thread dmft([&] {
    // Plays the camera side: writes a command, signals the start event and waits for the
    // completion event, with no pause between requests.
    while (*status == 1) {
      record->dwCmd = CMD_INIT;
      start.Set();
      // Five seconds without an answer are accepted only if the service has stopped meanwhile,
      // that is, if the request fell between the last status check and the stop.
      if (complete.Wait(5000) != kernel::WaitResult::Signaled) {
        ++unanswered;
        EXPECT_EQ(*status, 0u) << "a request went unanswered while the service ran";
        return;
      }
      ++answered;
    }
  });
  while (answered.load() < 50) ::Sleep(1);
  // At least 50 requests have been answered by now, so the stop arrives in the middle of steady
  // traffic.
  host.CloseInput();
  dmft.join();
  uint32_t code = 99;
  ASSERT_TRUE(host.WaitForExit(30000, code));
  EXPECT_EQ(code, 0u) << host.Output();
  // The thread returns at its first unanswered request, so one is the most there can be.
  EXPECT_LE(unanswered.load(), 1);
}

}  // namespace
