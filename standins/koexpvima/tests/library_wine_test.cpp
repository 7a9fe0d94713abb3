// KoExpVimaStandin.dll, the full stand-in, as its tests meet it: imported through its
// import library, exporting the factory's two members under MinGW's names and the plain C
// interface that KoExpVima.dll forwards to, and reading faults that any process writes in
// the registry.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "child_process.h"
#include "export_table.h"
#include "renderer_fixture.h"
#include "unique_handle.h"

namespace koexp_standin::testing {
namespace {

constexpr char kFaults[] = "SOFTWARE\\KoExpVimaStandin\\Faults";
constexpr char kCalls[] = "SOFTWARE\\KoExpVimaStandin\\Calls";

TEST(KoExpVimaStandinLibrary, ExportsTheFactorysMembersAndTheForwardingInterface) {
  const HMODULE module = ::GetModuleHandleA("KoExpVimaStandin.dll");
  ASSERT_NE(module, nullptr) << "the test program imports KoExpVimaStandin.dll";
  const std::set<std::string> expected = {
      "_ZN24KoExpVimaRendererFactory14CreateRendererEv",
      "_ZN24KoExpVimaRendererFactory15DestroyRendererEP19IKoExpVimaInterface",
      "KoExpStandinCreateRenderer",
      "KoExpStandinDestroyRenderer",
      "KoExpStandinEnumerateDevice",
      "KoExpStandinCreateDevice",
      "KoExpStandinReservedSlot2",
      "KoExpStandinReservedSlot3",
      "KoExpStandinCreateContext",
      "KoExpStandinReservedSlot5",
      "KoExpStandinSetConfig",
      "KoExpStandinPrepareProcessing",
      "KoExpStandinProcessingFrame",
      "KoExpStandinSyncOperation",
      "KoExpStandinDestroyContext",
      "KoExpStandinDestroyDevice"};
  EXPECT_EQ(wine_testing::ExportedNames(module), expected);
  for (const std::string& name : expected) {
    EXPECT_NE(::GetProcAddress(module, name.c_str()), nullptr) << name;
  }
}

using KoExpRegistryFaults = RendererTest;

uint32_t ReadCall(const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kCalls, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return 0;
  }
  return value;
}

// The documented values, written with the registry functions themselves: a status as a
// DWORD holding its two's complement, and a device list as a string.
TEST_F(KoExpRegistryFaults, ValuesWrittenInTheRegistryAreReadOnEveryCall) {
  win32_handles::UniqueRegistryKey key;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kFaults, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.put(), nullptr),
            ERROR_SUCCESS);
  const DWORD status = static_cast<DWORD>(-13);
  const char devices[] = "1:Brightwave RX 7700;0:Arcline Iris Xe";
  ::RegSetValueExA(key.get(), "CreateContext", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&status),
                   sizeof status);
  ::RegSetValueExA(key.get(), "Devices", 0, REG_SZ, reinterpret_cast<const BYTE*>(devices),
                   sizeof devices);
  KoExpDeviceInfo info{};
  ASSERT_EQ(renderer_->EnumerateDevice(&info, 1), kSuccess);
  EXPECT_STREQ(info.name, "Arcline Iris Xe");
  KoExpDevice device = nullptr;
  ASSERT_EQ(renderer_->CreateDevice(&info, &device), kSuccess);
  KoExpContext context = nullptr;
  EXPECT_EQ(renderer_->CreateContext(device, &context), -13);
  ::RegDeleteValueA(key.get(), "CreateContext");
  key.reset();
  EXPECT_EQ(renderer_->CreateContext(device, &context), kSuccess);
  EXPECT_EQ(ReadCall("CreateContext"), 2u);
  EXPECT_EQ(ReadCall("EnumerateDevice.Index"), 1u);
}

// Another process (Windows' own reg.exe) sets a fault; this process's library answers it.
TEST_F(KoExpRegistryFaults, AFaultSetByAnotherProcessIsAnswered) {
  const wine_testing::ChildResult added = wine_testing::RunChild(
      "reg.exe add HKLM\\SOFTWARE\\KoExpVimaStandin\\Faults /v SyncOperation /t REG_DWORD /d 1 "
      "/f");
  ASSERT_TRUE(added.started);
  ASSERT_EQ(added.exitCode, 0u) << added.out << added.err;
  const KoExpContext context = NewContext();
  EXPECT_EQ(renderer_->SyncOperation(context), kStillRunning);
  const wine_testing::ChildResult removed = wine_testing::RunChild(
      "reg.exe delete HKLM\\SOFTWARE\\KoExpVimaStandin\\Faults /v SyncOperation /f");
  ASSERT_EQ(removed.exitCode, 0u) << removed.out << removed.err;
  EXPECT_EQ(renderer_->SyncOperation(context), kNothingSubmitted);
}

// Another process makes the GPU go (NoDevice and a reset) and come back: this process's
// renderer sees each on its next call.
TEST_F(KoExpRegistryFaults, AGpuGoneAndBackByAnotherProcessIsSeen) {
  const KoExpContext context = NewContext();
  for (const char* fault : {"NoDevice", "GpuResets"}) {
    const wine_testing::ChildResult added = wine_testing::RunChild(
        std::string("reg.exe add HKLM\\SOFTWARE\\KoExpVimaStandin\\Faults /v ") + fault +
        " /t REG_DWORD /d 1 /f");
    ASSERT_EQ(added.exitCode, 0u) << added.out << added.err;
  }
  EXPECT_EQ(renderer_->SyncOperation(context), kInvalidHandle);
  KoExpDeviceInfo info{};
  EXPECT_EQ(renderer_->EnumerateDevice(&info, 0), kNoSuchDevice);
  const wine_testing::ChildResult removed = wine_testing::RunChild(
      "reg.exe delete HKLM\\SOFTWARE\\KoExpVimaStandin\\Faults /v NoDevice /f");
  ASSERT_EQ(removed.exitCode, 0u) << removed.out << removed.err;
  ASSERT_EQ(renderer_->EnumerateDevice(&info, 0), kSuccess);
  KoExpDevice device = nullptr;
  ASSERT_EQ(renderer_->CreateDevice(&info, &device), kSuccess);
  KoExpContext fresh = nullptr;
  EXPECT_EQ(renderer_->CreateContext(device, &fresh), kSuccess);
}

}  // namespace
}  // namespace koexp_standin::testing
