// Finding, loading and binding the framework library, against a fake system and library.
#include "power/nexa_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "power/tests/fake_framework.h"

namespace gearbox {
namespace {

using testing::FakeFramework;
using testing::FakeSystem;

// The ID is used in two places: as an entry in the device list and as the key for the interface
// size. Both must be the same text for the device to count as having the interface.
constexpr char kDevice[] = "PCI\\VEN_8086&DEV_A71D\\3&11583659&0&20";
constexpr char kInstallDir[] = "C:\\Program Files\\Norvane\\NEXA";
const std::string kInstalledPath = std::string(kInstallDir) + "\\nexacore.dll";

// A framework device with an interface and an "InstallDir" value.
void AddFrameworkDevice(FakeFramework& fake) {
  // The first device has no interface size of its own, so the fake reports 1 character for it and
  // the search has to pass it over. No library file is added here: InstallDir names a folder that
  // is still empty.
  fake.system.devices = {"PCI\\VEN_10DE&DEV_0001\\0", kDevice};
  fake.system.interfaceCharacters[kDevice] = 80;
  fake.system.installDir = kInstallDir;
}

// The one fake system serves as both system arguments. The result is copied into a string before
// the local buffer goes, and a null result becomes "(null)" so that it can be compared like a
// path.
std::string Resolve(FakeSystem& system) {
  char output[kNexaPathSize];
  const char* result =
      ResolveNexaLibraryPath(system, system, "nexacore.dll", output, sizeof output);
  return result != nullptr ? result : "(null)";
}

TEST(FindNexaInstallDir, TakesTheFirstDeviceWithTheFrameworkInterface) {
  FakeFramework fake;
  AddFrameworkDevice(fake);
  fake.system.devices.push_back("PCI\\LATER");
  fake.system.interfaceCharacters["PCI\\LATER"] = 80;
  char directory[kNexaPathSize] = {};
  EXPECT_EQ(FindNexaInstallDir(fake.system, directory, sizeof directory), 0u);
  EXPECT_STREQ(directory, kInstallDir);
}

// 37 is the search's own answer, both for an empty device list and for devices without the
// interface. The codes 51, 13 and 2 are set in the fake at three successive steps and must come
// back unchanged.
TEST(FindNexaInstallDir, ReportsWhyNoDirectoryWasFound) {
  const struct {
    const char* name;
    void (*arrange)(FakeFramework&);
    uint32_t expected;
  } kCases[] = {
      {"no PCI devices", [](FakeFramework&) {}, 37},
      {"no device with the interface",
       [](FakeFramework& f) {
         f.system.devices = {"PCI\\A", "PCI\\B"};
       },
       37},
      {"device list fails", [](FakeFramework& f) { f.system.deviceListResult = 51; }, 51},
      {"node not found",
       [](FakeFramework& f) {
         AddFrameworkDevice(f);
         f.system.locateResult = 13;
       },
       13},
      {"no InstallDir value",
       [](FakeFramework& f) {
         AddFrameworkDevice(f);
         // The device and its node are found in this case, so the failure comes from reading the
         // value.
         f.system.installDirResult = 2;
       },
       2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeFramework fake;
    c.arrange(fake);
    char directory[kNexaPathSize] = {};
    EXPECT_EQ(FindNexaInstallDir(fake.system, directory, sizeof directory), c.expected);
  }
  FakeFramework fake;
  // A null output buffer has its own code, 3.
  EXPECT_EQ(FindNexaInstallDir(fake.system, nullptr, kNexaPathSize), 3u);
}

// One fake is used throughout and each step adds to it: first no device, then a device whose
// folder is empty, then the library file in that folder. Only the last may change the answer from
// the system folder.
TEST(ResolveNexaLibraryPath, PrefersTheInstalledLibraryElseTheSystemFolder) {
  FakeFramework fake;
  const std::string systemPath = "C:\\windows\\system32\\Norvane\\NEXA\\nexacore.dll";
  EXPECT_EQ(Resolve(fake.system), systemPath) << "without a framework device";

  AddFrameworkDevice(fake);
  EXPECT_EQ(Resolve(fake.system), systemPath) << "InstallDir present but no library there";

  fake.system.AddFile(kInstalledPath);
  EXPECT_EQ(Resolve(fake.system), kInstalledPath);
  // An ordinary file, attributes 0x20, must not be taken for a link and removed.
  EXPECT_TRUE(fake.system.removedFiles.empty());
  EXPECT_TRUE(fake.system.removedDirectories.empty());
}

// Both attribute values share bit 0x400. 0x410 also has 0x10 and must be removed as a directory,
// while 0x420 must be removed as a file. In the third case the removal fails, and the installed
// path must still be passed over for the system folder.
TEST(ResolveNexaLibraryPath, RemovesALinkAtTheInstalledPathAndNeverUsesIt) {
  const struct {
    uint32_t attributes;
    bool removeSucceeds;
    bool removedAsDirectory;
  } kCases[] = {{0x420, true, false}, {0x410, true, true}, {0x420, false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.attributes);
    FakeFramework fake;
    AddFrameworkDevice(fake);
    fake.system.attributes[kInstalledPath] = c.attributes;
    fake.system.removeSucceeds = c.removeSucceeds;
    EXPECT_EQ(Resolve(fake.system), fake.system.SystemLibraryPath());
    const auto& removed =
        c.removedAsDirectory ? fake.system.removedDirectories : fake.system.removedFiles;
    const auto& untouched =
        c.removedAsDirectory ? fake.system.removedFiles : fake.system.removedDirectories;
    // Exactly one removal, of the installed path, is expected, and none through the other call.
    EXPECT_EQ(removed, std::vector<std::string>{kInstalledPath});
    EXPECT_TRUE(untouched.empty());
  }
}

TEST(ResolveNexaLibraryPath, TruncatesAt260BytesAndFallsBackToTheBareName) {
  FakeFramework fake;
  // The folder has 3 + 250 = 253 characters and "\Norvane\NEXA\nexacore.dll" adds 26, which makes
  // 279. The result keeps the first 259, leaving the last of the 260 bytes for the NUL.
  fake.system.systemDirectory = "C:\\" + std::string(250, 's');
  const std::string truncated = Resolve(fake.system);
  EXPECT_EQ(truncated.size(), 259u);
  EXPECT_EQ(truncated,
            (fake.system.systemDirectory + "\\Norvane\\NEXA\\nexacore.dll").substr(0, 259));

  // With its NUL this folder needs 261 bytes, so the fake reports that size and writes nothing.
  // With no folder to build on, the bare file name is the answer.
  fake.system.systemDirectory = "C:\\" + std::string(257, 's');  // 260 characters: no room
  EXPECT_EQ(Resolve(fake.system), "nexacore.dll");

  // The caller's buffer size also limits the result: 16 bytes hold 15 characters and the NUL.
  char small[16];
  fake.system.systemDirectory = "C:\\windows\\system32";
  EXPECT_STREQ(
      ResolveNexaLibraryPath(fake.system, fake.system, "nexacore.dll", small, sizeof small),
      "C:\\windows\\syst");
  // A missing file name or output buffer gives a null pointer rather than a fallback name.
  EXPECT_EQ(ResolveNexaLibraryPath(fake.system, fake.system, nullptr, small, sizeof small),
            nullptr);
  EXPECT_EQ(ResolveNexaLibraryPath(fake.system, fake.system, "nexacore.dll", nullptr, 16), nullptr);
}

TEST(LoadNexaLibrary, LoadsTheFullPathWithSafeSearchFlagsAndBinds) {
  FakeFramework fake;
  NexaLoaderState loader;
  ASSERT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 0u);
  EXPECT_EQ(fake.system.loadedPaths, std::vector<std::string>{fake.system.SystemLibraryPath()});
  EXPECT_EQ(fake.system.loadFlags, std::vector<uint32_t>{0x1000});
  EXPECT_TRUE(loader.iface.ExecuteCommand != nullptr);
  EXPECT_EQ(loader.moduleRecord->loadError, 0u);
  // Unloading must free the module once and also clear the getter, the header and the slots, since
  // pointers into a freed library may not be called.
  UnloadNexaLibrary(&loader);
  EXPECT_EQ(fake.system.freed, 1);
  EXPECT_FALSE(loader.moduleRecord.has_value());
  EXPECT_EQ(loader.getter, nullptr);
  // The braces make a temporary copy, so the reference parameters of EXPECT_EQ bind to that and
  // not to the record's field.
  EXPECT_EQ(uint32_t{loader.iface.signature}, 0u);
  EXPECT_TRUE(loader.iface.Initialize == nullptr);
}

// The library file is present in each case; loadError alone makes the load fail. Error 5 has no
// status of its own and so shows the general 1801, while 126 and 2 share 3000.
TEST(LoadNexaLibrary, MapsLoadFailuresAndLeavesTheLoaderCleared) {
  const struct {
    uint32_t windowsError;
    NexaStatus expected;
  } kCases[] = {{126, 3000}, {2, 3000}, {8, 1800}, {127, 1000}, {193, 1002}, {5, 1801}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.windowsError);
    FakeFramework fake;
    fake.system.loadError = c.windowsError;
    NexaLoaderState loader;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), c.expected);
    EXPECT_FALSE(loader.moduleRecord.has_value());
    EXPECT_TRUE(loader.iface.ExecuteCommand == nullptr);
  }
}

TEST(LoadNexaLibrary, HandlesAMissingLoaderALinkAndASilentFailure) {
  {
    FakeFramework fake;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), nullptr, "nexacore.dll"), 2300u);
  }
  {
    // A link at the system path whose removal fails: nothing is loaded.
    FakeFramework fake;
    // Replaces the ordinary attributes that FakeFramework gave the system library.
    fake.system.attributes[fake.system.SystemLibraryPath()] = 0x420;
    fake.system.removeSucceeds = false;
    NexaLoaderState loader;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 2300u);
    EXPECT_TRUE(fake.system.loadedPaths.empty());
  }
  {
    // A link at the system path that is removed: the load goes on and finds nothing.
    FakeFramework fake;
    // Removal succeeds by default and takes the path out of the fake's files. The load that
    // follows therefore fails with 126, which maps to 3000.
    fake.system.attributes[fake.system.SystemLibraryPath()] = 0x420;
    NexaLoaderState loader;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 3000u);
    EXPECT_EQ(fake.system.removedFiles.size(), 1u);
  }
  {
    // A failed load that left error 0 is still a failure.
    FakeFramework fake;
    // MapLoadError turns 0 into success, so a failed load with error 0 needs separate handling to
    // be reported as 1801.
    fake.system.loadFailsSilently = true;
    NexaLoaderState loader;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 1801u);
    EXPECT_FALSE(loader.moduleRecord.has_value());
  }
}

TEST(BindNexaInterface, RejectsAMissingGetterAChangedHeaderAndMissingSlots) {
  {
    FakeFramework fake;
    // The module loads but lacks the export. The count of 1 shows that a failed binding also frees
    // the module.
    fake.system.exportsGetter = false;
    NexaLoaderState loader;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 3401u);
    EXPECT_EQ(fake.system.freed, 1);
  }
  {
    FakeFramework fake;
    // The getter's own failure status is returned as it is, not mapped to a loader status.
    fake.library.getInterfaceStatus = 0x80004005;
    NexaLoaderState loader;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 0x80004005u);
  }
  {
    FakeFramework fake;
    // The fake fills in all slots here but changes the record size from 156 to 160, so the header
    // alone causes the 1002.
    fake.library.changeHeader = true;
    NexaLoaderState loader;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 1002u);
    EXPECT_EQ(fake.system.freed, 1);
  }
  for (int slot = 1; slot <= 11; ++slot) {
    SCOPED_TRACE(slot);
    FakeFramework fake;
    fake.library.missingSlot = slot;
    NexaLoaderState loader;
    // Slots 3 and 7 may be null and the load still succeeds; a null in one of the other nine gives
    // 1400.
    const bool optional = slot == 3 || slot == 7;
    EXPECT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"),
              optional ? 0u : 1400u);
  }
  {
    FakeFramework fake;
    EXPECT_EQ(BindNexaInterface(fake.system, nullptr), 2300u);
    // A state that was never loaded has no module to ask for the getter and gives 1400, while a
    // null state gives 2300.
    NexaLoaderState notLoaded;
    EXPECT_EQ(BindNexaInterface(fake.system, &notLoaded), 1400u);
  }
}

// The fake getter doesn't write these header fields unless changeHeader is set, so the values seen
// here come from the loader's side.
TEST(BindNexaInterface, WritesTheHeaderAndVersionBeforeAsking) {
  FakeFramework fake;
  NexaLoaderState loader;
  ASSERT_EQ(LoadNexaLibrary(fake.system.Systems(), &loader, "nexacore.dll"), 0u);
  EXPECT_EQ(uint32_t{loader.iface.signature}, 7u);
  EXPECT_EQ(uint16_t{loader.iface.version}, 1u);
  EXPECT_EQ(uint16_t{loader.iface.recordSize}, 156u);
  // The string is built with an explicit length so that the padding is compared as well: 9
  // characters of version and 11 NULs, 20 bytes in all.
  EXPECT_EQ(std::string(loader.iface.apiVersion, sizeof loader.iface.apiVersion),
            std::string("1.0.11400") + std::string(11, '\0'));
}

}  // namespace
}  // namespace gearbox
