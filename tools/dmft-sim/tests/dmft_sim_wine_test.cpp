// dmft-sim against lumora-foreground, two processes over the real named objects: frames
// with effects off and on, a selection changed through the registry, CMD_SETUP and changes
// of geometry, and the host stopped and started again while dmft-sim runs.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "console_program.h"
#include "foreground_host_test.h"

namespace {

using wine_testing::ConsoleProgram;

// The number after `label` in dmft-sim's last summary line.
uint64_t Figure(const std::string& output, const std::string& label) {
  // The summary is the last line with this prefix, so searching from the end skips the connection
  // and progress lines before it.
  const size_t line = output.rfind("dmft-sim: ");
  const size_t at = output.find(label, line);
  // A find that starts at npos gives npos as well, so both searches can be checked together
  // afterwards.
  if (line == std::string::npos || at == std::string::npos) return ~uint64_t{0};
  size_t start = at;
  while (start > 0 && output[start - 1] == ' ') --start;
  // For " requests" in "102 requests" the walk goes back over 102. For "torn " in "stale 2, torn
  // 0" it stops at the comma, so the 2 of the neighbour is not taken and the number after the
  // label is read.
  size_t begin = start;
  while (begin > 0 && std::isdigit(static_cast<unsigned char>(output[begin - 1]))) --begin;
  if (begin == start) {  // "torn 0": the number follows the label
    return std::stoull(output.substr(at + label.size()));
  }
  return std::stoull(output.substr(begin, start - begin));
}

using DmftSimTest = wine_testing::ForegroundHostTest;

TEST_F(DmftSimTest, EffectsOffPassFramesThroughAndEffectsOnProcessThem) {
  struct Case {
    DWORD selection;
    bool processed;
  };
  // Each selection is in the registry before its own host starts, so no case here depends on a
  // running host noticing a change.
  for (const Case c : {Case{0, false}, Case{0x31, true}, Case{0x10100, true}}) {
    SetSelection(c.selection);
    StartHost();
    const wine_testing::ChildResult sim = wine_testing::RunChild(
        Program("dmft-sim.exe") + " --phase 640x480,nv12,60,60 --phase 320x240,yuy2,40,60");
    EXPECT_EQ(sim.exitCode, 0u) << sim.out;
    // 60 and 40 frames, and the CMD_INIT and CMD_SETUP that open the connection. The second phase
    // has no "setup", so it adds no request.
    EXPECT_EQ(Figure(sim.out, " requests"), 102u) << sim.out;
    EXPECT_EQ(Figure(sim.out, "torn "), 0u) << sim.out;
    EXPECT_EQ(Figure(sim.out, "missing "), 0u) << sim.out;
    if (c.processed) {
      // A lower bound, since frames may pass through until the host has a first result for a
      // geometry. With effects off the count is exact: 60 + 40.
      EXPECT_GT(Figure(sim.out, " processed"), 20u) << sim.out;
    } else {
      EXPECT_EQ(Figure(sim.out, " passed through"), 100u) << sim.out;
    }
    StopHost();
  }
}

TEST_F(DmftSimTest, ASelectionChangeSetupAndNewGeometriesKeepEveryAnswerWhole) {
  SetSelection(0x1);
  StartHost();
  ConsoleProgram sim(Program("dmft-sim.exe") +
                     " --phase 1280x720,nv12,90,30 --phase 640x480,yuy2,60,30,setup"
                     " --phase 1920x1080,nv12,60,30 --phase 1280x720,nv12,60,30");
  ::Sleep(1500);
  // The first phase lasts about 3 s (90 frames at 30 a second), so a change after 1.5 s falls
  // among its frames.
  SetSelection(0x50100);  // framing and beauty instead of blur
  EXPECT_TRUE(host_->WaitForOutput("MonitorRegistryKey, New KoSDKEffectEnum=0x50100", 10000))
      << host_->Output();
  // dmft-sim exits with 0 to 3, so 99 cannot be mistaken for a code it returned.
  uint32_t code = 99;
  ASSERT_TRUE(sim.WaitForExit(60000, code)) << sim.Output();
  EXPECT_EQ(code, 0u) << sim.Output();
  // 90 + 60 + 60 + 60 frames, the opening CMD_INIT and CMD_SETUP, and the CMD_SETUP before the
  // second phase: 273. The last phase returns to the first one's geometry some 4 s later, so a
  // result kept from then would be over the default 2000 ms and fail the run as stale.
  EXPECT_EQ(Figure(sim.Output(), " requests"), 273u) << sim.Output();
  EXPECT_GT(Figure(sim.Output(), " processed"), 50u) << sim.Output();
  EXPECT_NE(host_->Output().find("case CMD_SETUP: FrameMediaFormat=2, ww=640, hh=480"),
            std::string::npos);
  StopHost();
}

TEST_F(DmftSimTest, AHostStoppedAndStartedAgainGetsTheChannelBack) {
  SetSelection(0x1);
  StartHost();
  // 240 frames at 30 a second take 8 s, which leaves frames to send after the stop and the
  // restart.
  ConsoleProgram sim(Program("dmft-sim.exe") + " --phase 640x480,nv12,240,30");
  ASSERT_TRUE(sim.WaitForOutput("dmft-sim: connected to the service", 10000)) << sim.Output();
  ::Sleep(1000);
  StopHost();
  // The host may start again only once dmft-sim has seen the stop; a restart before that could go
  // unnoticed and leave the count at 0.
  ASSERT_TRUE(sim.WaitForOutput("the service stopped; waiting for it to come back", 10000))
      << sim.Output();
  StartHost();
  uint32_t code = 99;
  ASSERT_TRUE(sim.WaitForExit(60000, code)) << sim.Output();
  EXPECT_EQ(code, 0u) << sim.Output();
  EXPECT_EQ(Figure(sim.Output(), "restarts "), 1u) << sim.Output();
  EXPECT_EQ(Figure(sim.Output(), "extra "), 0u) << sim.Output();
  StopHost();
}

}  // namespace
