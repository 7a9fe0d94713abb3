// Two processes meet through a named region and two named auto-reset events.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "os/event.h"
#include "os/shared_region.h"
#include "os/win32/unique_handle.h"

namespace kernel {
namespace {

// Starts a second program that is given only the names of a region and two events, and exchanges
// numbers with it through one shared word. Each round writes i, sets the request event, waits for
// the reply event and expects i * 2 + 1 in the word. Afterwards the peer has to end by itself with
// exit code 0.
std::string PeerPath() { return wine_testing::ProgramFolder() + "kernel_peer.exe"; }

TEST(CrossProcess, PeerAnswersEveryRequestThroughRegionAndEvents) {
  // The process id keeps the names of test programs running at the same time apart.
  const std::string suffix = std::to_string(::GetCurrentProcessId());
  const std::string regionName = "Global\\LumoraTest.Region." + suffix;
  const std::string requestName = "Global\\LumoraTest.Request." + suffix;
  const std::string replyName = "Global\\LumoraTest.Reply." + suffix;
  constexpr uint32_t kRounds = 50;

  // All three objects exist before the peer is started, so it can find them by name at once.
  SharedRegion region = SharedRegion::Create(regionName, sizeof(uint32_t));
  Event request = Event::Create(requestName, EventReset::Auto);
  Event reply = Event::Create(replyName, EventReset::Auto);
  ASSERT_TRUE(region && request && reply);

  // With no application name passed, CreateProcessA takes the program from the first token, so the
  // path is quoted in case it holds spaces.
  std::string commandLine = "\"" + PeerPath() + "\" " + regionName + " " + requestName + " " +
                            replyName + " " + std::to_string(kRounds);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &info))
      << "CreateProcess failed: " << ::GetLastError();
  win32::UniqueKernelHandle process(info.hProcess);
  win32::UniqueKernelHandle thread(info.hThread);

  // The other process changes this word, so volatile keeps the compiler from reusing the value
  // just written.
  auto* word = static_cast<volatile uint32_t*>(region.data());
  uint32_t answered = 0;
  for (uint32_t i = 0; i < kRounds; ++i) {
    *word = i;
    ASSERT_TRUE(request.Set());
    ASSERT_EQ(reply.Wait(10000), WaitResult::Signaled) << "no answer to request " << i;
    // For i = 3 the word must read 7; an untouched word never matches, as i differs from i * 2 + 1
    // for every round.
    if (*word == i * 2 + 1) ++answered;
  }
  EXPECT_EQ(answered, kRounds);

  ASSERT_EQ(::WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
  DWORD exitCode = 1;
  ASSERT_TRUE(::GetExitCodeProcess(process.get(), &exitCode));
  EXPECT_EQ(exitCode, 0u);
}

}  // namespace
}  // namespace kernel
