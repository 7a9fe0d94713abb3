// The hostile DMFT against lumora-foreground with effects on, over the real named objects:
// every hostile request answered, nothing written outside the frame, the next well-formed
// stream served, the refusals reported within the repeat rule; and a peer that holds the
// events across a restart of the host.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "channel/dmft_channel.h"
#include "child_process.h"
#include "console_program.h"
#include "foreground_host_test.h"
#include "unique_handle.h"

namespace {

using wine_testing::ConsoleProgram;

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class DmftHostileTest : public wine_testing::ForegroundHostTest {
 protected:
  DmftHostileTest() { SetSelection(0x10031); }  // blur at level 3 and beauty
};

TEST_F(DmftHostileTest, EveryHostileRequestIsAnsweredAndTheNextStreamServed) {
  StartHost();
  const auto begin = std::chrono::steady_clock::now();
  const wine_testing::ChildResult hostile = wine_testing::RunChild(Program("dmft-hostile.exe"));
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - begin)
          .count();
  EXPECT_EQ(hostile.exitCode, 0u) << hostile.out;
  EXPECT_NE(hostile.out.find("dmft-hostile: nothing found"), std::string::npos) << hostile.out;
  EXPECT_EQ(Count(hostile.out, "; the next well-formed stream served"), 5u) << hostile.out;

  // Each place that reports a refusal writes the first, then at most one a second.
  const std::string log = host_->Output();
  for (const char* message :
       {"Server: Unknown cmd type", "Unknown Media Type=", "Frame refused: "}) {
    EXPECT_GE(Count(log, message), 1u) << message;
    EXPECT_LE(Count(log, message), static_cast<size_t>(seconds) + 2) << message << seconds << " s";
  }

  // The host still serves a camera stream, then stops as usual.
  const wine_testing::ChildResult sim =
      wine_testing::RunChild(Program("dmft-sim.exe") + " --phase 1280x720,nv12,60,60");
  EXPECT_EQ(sim.exitCode, 0u) << sim.out;
  StopHost();
}

TEST_F(DmftHostileTest, APeerHoldingTheEventsAcrossARestartLeavesTheNextHostWorking) {
  StartHost();
  win32_handles::UniqueKernelHandle start(
      ::OpenEventA(EVENT_MODIFY_STATE, FALSE, DMFT_EVENT_START_PROCESS));
  win32_handles::UniqueKernelHandle complete(
      ::OpenEventA(EVENT_MODIFY_STATE, FALSE, DMFT_EVENT_COMPLETE_PROCESS));
  ASSERT_TRUE(start);
  ASSERT_TRUE(complete);
  StopHost();
  // Left set by the peer while no host runs: neither may pass for a request or an answer.
  ::SetEvent(start.get());
  ::SetEvent(complete.get());
  StartHost();
  const wine_testing::ChildResult sim =
      wine_testing::RunChild(Program("dmft-sim.exe") + " --phase 640x480,nv12,60,60");
  EXPECT_EQ(sim.exitCode, 0u) << sim.out;
  EXPECT_NE(sim.out.find("torn 0, foreign 0, missing 0, extra 0"), std::string::npos) << sim.out;
  start.reset();
  complete.reset();
  StopHost();
}

}  // namespace
