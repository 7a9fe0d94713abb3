// The live state's region as Windows keeps it: the access list it is created with, which
// lets nobody who opens the region write it or change its list, while the creator's own
// handle writes.
#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <set>
#include <string>

#include "frames/live_state_publisher.h"
#include "os/tests/dacl.h"

namespace frames {
namespace {

// The SID of the well-known account `type`, as SDDL text.
std::string SidText(WELL_KNOWN_SID_TYPE type) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof sid;
  if (!::CreateWellKnownSid(type, nullptr, sid, &size)) return "";
  char* text = nullptr;
  if (!::ConvertSidToStringSidA(sid, &text)) return "";
  std::string result = text;
  ::LocalFree(text);
  return result;
}

TEST(LiveStateRegion, NobodyWhoOpensItMayWriteEveryoneSignedInMayRead) {
  const kernel::SecurityDescriptor descriptor = LiveStateDescriptor();
  ASSERT_TRUE(descriptor) << descriptor.Error();
  const std::string name =
      "Global\\LumoraTest.LiveStateRegion." + std::to_string(::GetCurrentProcessId());
  kernel::SharedRegion region =
      kernel::SharedRegion::Create(name, LUMORA_LIVE_STATE_BYTES, &descriptor);
  ASSERT_TRUE(region) << region.Error();
  EXPECT_EQ(kernel::testing::DaclOf(region.NativeHandle()), kLiveStateSddl);

  // The creator's handle writes; an open for writing is refused. (Wine grants the owner,
  // an administrator there, the list and the owner whatever the list says, so the owner
  // rights' entry is checked in the list below.)
  static_cast<uint8_t*>(region.data())[0] = 1;
  for (const DWORD access : {DWORD{FILE_MAP_WRITE}, DWORD{FILE_MAP_ALL_ACCESS}}) {
    SCOPED_TRACE(access);
    const HANDLE opened = ::OpenFileMappingA(access, FALSE, name.c_str());
    EXPECT_EQ(opened, nullptr);
    if (opened != nullptr) ::CloseHandle(opened);
  }

  // Each entry of the list, by what it grants once generic rights are mapped to a
  // section's: reading, and nothing more, for each reader and the owner.
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR held = nullptr;
  ASSERT_EQ(::GetSecurityInfo(region.NativeHandle(), SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &held),
            static_cast<DWORD>(ERROR_SUCCESS));
  GENERIC_MAPPING mapping{STANDARD_RIGHTS_READ | SECTION_QUERY | SECTION_MAP_READ,
                          STANDARD_RIGHTS_WRITE | SECTION_MAP_WRITE,
                          STANDARD_RIGHTS_EXECUTE | SECTION_MAP_EXECUTE, SECTION_ALL_ACCESS};
  std::set<std::string> readers;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, reinterpret_cast<void**>(&ace)));
    ASSERT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
    char* sidText = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidA(&ace->SidStart, &sidText));
    const std::string sid = sidText;
    ::LocalFree(sidText);
    DWORD granted = ace->Mask;
    ::MapGenericMask(&granted, &mapping);
    SCOPED_TRACE(sid);
    EXPECT_EQ(granted & (SECTION_MAP_WRITE | WRITE_DAC | WRITE_OWNER | DELETE), 0u);
    EXPECT_NE(granted & SECTION_MAP_READ, 0u);
    readers.insert(sid);
  }
  ::LocalFree(held);
  EXPECT_EQ(readers,
            (std::set<std::string>{SidText(WinLocalSystemSid), SidText(WinBuiltinAdministratorsSid),
                                   SidText(WinInteractiveSid), "S-1-3-4"}));
}

}  // namespace
}  // namespace frames
