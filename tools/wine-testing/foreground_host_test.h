// For tests of programs that talk to the effects service: a fixture that runs
// lumora-foreground.exe (the service's start and stop on a console) in the background,
// ready once its frame worker runs and stopped by the end of its input, with the effects
// selection in the registry. A host of an earlier test that still ran would own the channel
// instead of this test's, so any left is ended and reported first.
#pragma once

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "child_process.h"
#include "console_program.h"
#include "machine_registry.h"
#include "process_list.h"

namespace wine_testing {

class ForegroundHostTest : public ::testing::Test {
 protected:
  static constexpr char kEffectsKey[] = "SOFTWARE\\Norvane\\Display\\DMFT";

  ForegroundHostTest() {
    for (const wchar_t* host : {L"lumorahost.exe", L"lumora-foreground.exe"}) {
      EXPECT_EQ(EndProcessesNamed(host, 30000), 0) << "left running by an earlier test";
    }
  }
  ~ForegroundHostTest() override { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey); }

  static std::string Program(const char* name) { return "\"" + ProgramFolder() + name + "\""; }
  static void SetSelection(DWORD selection) {
    ASSERT_TRUE(SetMachineDword(kEffectsKey, "KoSDKEffectEnum", selection));
  }

  void StartHost() {
    host_ = std::make_unique<ConsoleProgram>(Program("lumora-foreground.exe"));
    ASSERT_TRUE(host_->WaitForOutput("LumoraHostService ServiceWorkerEffectsThread starts.", 30000))
        << host_->Output();
  }
  void StopHost() {
    host_->CloseInput();
    uint32_t code = 99;
    ASSERT_TRUE(host_->WaitForExit(30000, code)) << host_->Output();
    EXPECT_EQ(code, 0u) << host_->Output();
  }

  std::unique_ptr<ConsoleProgram> host_;
};

}  // namespace wine_testing
