// The frame exchange channel on Windows: the objects' security, a region held by another
// process at the start, and names taken by objects of another kind.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "channel/frame_channel.h"
#include "child_process.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "os/tests/dacl.h"
#include "os/win32/unique_handle.h"
#include "running_program.h"

namespace channel {
namespace {

using kernel::testing::DaclOf;

// Kernel object names last while a handle to them is open, so the destructor closes the channel: a
// region left behind would send the next test down the re-create path.
class FrameChannelWin32 : public ::testing::Test {
 protected:
  ~FrameChannelWin32() override { CloseChannel(channel_); }
  std::vector<std::wstring> Messages() { return log_.Texts(); }
  diagnostics::testing::DiagnosticModeScope mode_{1};

  diagnostics::testing::RecordingEventLog log_;
  FrameChannel channel_;
};

// An object of another kind under a name that the channel needs.
struct Squatter {
  // Mutexes, events and file mappings share one namespace in Windows, so holding a mutex under a
  // name makes creating an event or a mapping of that name fail instead of opening the existing
  // object.
  explicit Squatter(const char* name) : handle(::CreateMutexA(nullptr, FALSE, name)) {}
  kernel::win32::UniqueKernelHandle handle;
};

TEST_F(FrameChannelWin32, RegionEventsAndMarkerCarryTheChannelSecurity) {
  ASSERT_TRUE(CreateSharedMemory(channel_));
  const kernel::Event marker = CreateOneInstanceMarker();
  ASSERT_TRUE(marker);
  for (void* handle :
       {channel_.hSharedMemory.NativeHandle(), channel_.hEventStartProc.NativeHandle(),
        channel_.hEventCompleteProc.NativeHandle(), marker.NativeHandle()}) {
    EXPECT_EQ(DaclOf(handle), kChannelSddl);
  }
}

TEST_F(FrameChannelWin32, ARegionHeldByAnotherProcessIsWaitedForOnce) {
  for (bool released : {false, true}) {
    SCOPED_TRACE(released ? "released during the wait" : "still held");
    // The process id keeps two simultaneous runs of the tests from sharing the ready event.
    const std::string readyName =
        "Global\\LumoraTest.HolderReady." + std::to_string(::GetCurrentProcessId());
    // The region the holder opens: as a DMFT's, it exists before the service starts.
    kernel::SharedRegion earlier =
        kernel::SharedRegion::Create(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES);
    ASSERT_TRUE(earlier);
    const kernel::Event ready = kernel::Event::Create(readyName, kernel::EventReset::Manual);
    wine_testing::RunningProgram holder("\"" + wine_testing::ProgramFolder() +
                                        "region_holder.exe\" " + DMFT_SHARED_MEMORY_NAME + " " +
                                        readyName);
    ASSERT_TRUE(holder.started());
    ASSERT_EQ(ready.Wait(10000), kernel::WaitResult::Signaled);
    // From here only the holder process keeps the region alive. With this handle still open, the
    // released pass would find the region again after the wait and fail.
    earlier = kernel::SharedRegion();

    std::vector<uint32_t> waits;
    // The callback stands in for the three-second sleep and runs between the two creation
    // attempts, so ending the holder here frees the name just before the second one.
    const bool created = CreateSharedMemory(channel_, [&](uint32_t ms) {
      waits.push_back(ms);
      if (released) {
        holder.Terminate();
        // Termination is asynchronous: the holder's handles are sure to be closed only once it has
        // exited. A failed ASSERT leaves just this lambda, not the test.
        ASSERT_TRUE(holder.WaitForExit(10000));
      }
    });
    EXPECT_EQ(created, released);
    EXPECT_EQ(waits, std::vector<uint32_t>{3000});
    const std::wstring second = released ? L"Exist CreateSharedMemory function. ==> All OK.\n"
                                         : L">>>> CreateFileMapping still returns ALREADY_EXISTS. "
                                           L"Pleaser try to re-run Lumora later.\n";
    EXPECT_EQ(Messages(),
              (std::vector<std::wstring>{
                  L">>>> CreateFileMapping returns ALREADY_EXISTS. Re-create it...\n", second}));
    EXPECT_EQ(channel_.pDMFTSharedData.load() != nullptr, released);
    // In the pass that kept the holder running, it must be gone before the next pass creates its
    // own region under the same name.
    holder.Terminate();
    ASSERT_TRUE(holder.WaitForExit(10000));
    CloseChannel(channel_);
    log_.Clear();
  }
}

TEST_F(FrameChannelWin32, NamesTakenByOtherObjectsAreReported) {
  {
    Squatter region(DMFT_SHARED_MEMORY_NAME);
    EXPECT_FALSE(CreateSharedMemory(channel_));
    // Error 6 is ERROR_INVALID_HANDLE, the answer for a name held by another kind of object. It
    // doesn't count as already existing, so there is no re-create message and no wait.
    EXPECT_EQ(Messages(),
              std::vector<std::wstring>{L"Could not open file mapping object. GetLastError=6\n"});
    // A missing region ends the creation before either event is made.
    EXPECT_FALSE(channel_.hEventStartProc);
  }
  log_.Clear();
  {
    Squatter start(DMFT_EVENT_START_PROCESS);
    // A channel event that cannot be created is reported and the start goes on.
    EXPECT_TRUE(CreateSharedMemory(channel_));
    EXPECT_FALSE(channel_.hEventStartProc);
    EXPECT_TRUE(channel_.hEventCompleteProc);
    EXPECT_EQ(Messages(),
              (std::vector<std::wstring>{L"CreateEvent failed.GetLastError=6 \n",
                                         L"Exist CreateSharedMemory function. ==> All OK.\n"}));
  }
}

}  // namespace
}  // namespace channel
