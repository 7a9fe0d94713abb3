// Every binary the product ships carries the project's one version in its version
// information (file and product version, in the fixed part and in words), the product's
// name and a description of its own; and the programs say it with --version.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring Text(const std::vector<BYTE>& info, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT size = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
  if (!::VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&value), &size)) {
    return L"(none)";
  }
  return value;
}

TEST(ShippedVersions, EveryShippedBinaryCarriesTheProjectsVersion) {
  const std::string version = LUMORA_VERSION;
  const unsigned major = std::stoul(version);
  const unsigned minor = std::stoul(version.substr(version.find('.') + 1));
  const unsigned patch = std::stoul(version.substr(version.rfind('.') + 1));
  std::set<std::wstring> descriptions;
  for (const char* file : {"lumorahost.exe", "lumora-ctl.exe", "gearbox.dll", "gearbox-cli.exe"}) {
    SCOPED_TRACE(file);
    const std::wstring path = Wide(wine_testing::ProgramFolder() + file);
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version information";
    std::vector<BYTE> info(size);
    ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, (major << 16) | minor);
    EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
    EXPECT_EQ(Text(info, L"FileVersion"), Wide(version) + L".0");
    EXPECT_EQ(Text(info, L"ProductVersion"), Wide(version) + L".0");
    EXPECT_EQ(Text(info, L"ProductName"), L"Lumora");
    EXPECT_EQ(Text(info, L"OriginalFilename"), Wide(file));
    descriptions.insert(Text(info, L"FileDescription"));
  }
  EXPECT_EQ(descriptions.size(), 4u) << "a description is missing or shared";
}

TEST(ShippedVersions, TheProgramsSayTheirVersion) {
  for (const char* program : {"lumora-ctl", "gearbox-cli"}) {
    SCOPED_TRACE(program);
    const wine_testing::ChildResult result =
        wine_testing::RunChild("\"" + wine_testing::ProgramFolder() + program + ".exe\" --version");
    EXPECT_EQ(result.exitCode, 0u);
    EXPECT_EQ(result.out, std::string(program) + " " + LUMORA_VERSION + "\n");
  }
}

}  // namespace
