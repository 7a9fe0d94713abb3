// The real loader against the nexacore.dll stand-in under Windows: where the library is
// loaded from, every fault the library can show, and the session's life.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "installed_standin.h"
#include "power/nexa_session.h"
#include "power/platform_commands.h"
#include "power/win32/configuration_manager.h"
#include "power/win32/loader_files.h"
#include "power/win32/module_system.h"
#include "registry_store.h"

namespace gearbox {
namespace {

using nexa_standin::InstalledStandin;
using nexa_standin::RegistryStore;

// Captures this process's std::cerr.
class CapturedErr {
 public:
  // Members are initialized in the order they are declared, so text_ exists before its buffer is
  // handed to std::cerr. Swapping the two declarations would pass on the buffer of a stream that
  // is not yet constructed.
  CapturedErr() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  // The old buffer goes back before text_ is destroyed; otherwise std::cerr would keep writing to
  // a buffer that is gone.
  ~CapturedErr() { std::cerr.rdbuf(saved_); }
  std::string Text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

// The operating system's own calls for the loader.
struct Win32Systems {
  // The tests declare this holder before their session, so the session is destroyed first and the
  // three objects are still alive while it cleans up.
  NexaLoaderSystems Systems() { return {configuration, files, modules}; }
  Win32ConfigurationManager configuration;
  Win32LoaderFiles files;
  Win32ModuleSystem modules;
};

// GetModuleHandle finds a module that is already loaded and adds no reference, so asking does not
// itself keep the library in memory.
bool StandinLoaded() { return ::GetModuleHandleA("nexacore.dll") != nullptr; }

TEST(NexaLoaderOnWindows, LoadsFromTheSystemFolderAndOpensOneSession) {
  Win32Systems system;
  NexaSession session(system.Systems());
  InstalledStandin standin;
  ASSERT_TRUE(standin.ok());
  RegistryStore store;
  store.SetValue("PL2", 55000);

  ASSERT_EQ(session.Open(), 0u);
  EXPECT_STREQ(session.Loader().path, InstalledStandin::LibraryPath().c_str());
  EXPECT_TRUE(StandinLoaded());
  EXPECT_NE(session.Handle(), -1);
  EXPECT_EQ(session.SavedPl2Limit(), 55000u);

  // The stored PL2 changes between the two opens, yet the saved limit stays 55000 and the store
  // counts a single PL2 read. The second Open therefore reused the session.
  store.SetValue("PL2", 60000);
  ASSERT_EQ(session.Open(), 0u);
  uint32_t prefMax = 0;
  EXPECT_EQ(GetPlatformPrefMax(session.Interface(), session.Handle(), &prefMax), 0u);
  EXPECT_EQ(prefMax, 10000u);
  EXPECT_EQ(session.SavedPl2Limit(), 55000u);
  EXPECT_EQ(store.Calls("CreateSession"), 1u);
  EXPECT_EQ(store.Calls("Initialize"), 1u);
  EXPECT_EQ(store.Calls(kCmdGetPl2), 1u);

  session.Release();
  EXPECT_EQ(store.Calls("DisconnectSession"), 1u);
  EXPECT_EQ(store.Calls("DestroySession"), 1u);
  EXPECT_EQ(store.Calls("Uninitialize"), 1u);
  EXPECT_FALSE(StandinLoaded());
}

TEST(NexaLoaderOnWindows, NeverLoadsALibraryFromTheCurrentFolder) {
  Win32Systems system;
  NexaSession session(system.Systems());
  InstalledStandin standin(false);
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  // The process id keeps the folders of test runs at the same time apart.
  const std::string folder =
      std::string(temp) + "gearbox-cwd-" + std::to_string(::GetCurrentProcessId());
  ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
  const std::string planted = folder + "\\nexacore.dll";
  ASSERT_TRUE(::CopyFileA(NEXACORE_STANDIN_PATH, planted.c_str(), FALSE));
  char previous[MAX_PATH] = {};
  ::GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(::SetCurrentDirectoryA(folder.c_str()));

  CapturedErr err;
  // The status is kept and checked only after the cleanup. The order of that cleanup matters:
  // Windows does not remove a folder that is a process's current one or that still holds a file.
  const NexaStatus status = session.Open();
  ::SetCurrentDirectoryA(previous);
  ::DeleteFileA(planted.c_str());
  ::RemoveDirectoryA(folder.c_str());

  EXPECT_EQ(status, 3000u);
  EXPECT_EQ(err.Text(), "NexaCore_Init() failed\n");
  EXPECT_FALSE(StandinLoaded());
  EXPECT_FALSE(session.Loader().moduleRecord.has_value());
}

TEST(NexaLoaderOnWindows, ReportsAFileThatIsNoLibrary) {
  Win32Systems system;
  NexaSession session(system.Systems());
  InstalledStandin standin;
  ASSERT_TRUE(standin.ok());
  {
    // The inner scope closes the file, so the junk is fully written before Open tries to load it.
    std::ofstream junk(InstalledStandin::LibraryPath(), std::ios::binary | std::ios::trunc);
    junk << "not a library";
  }
  CapturedErr err;
  // Windows refuses such a file with error 193 (bad executable format), which MapLoadError turns
  // into 1002.
  EXPECT_EQ(session.Open(), 1002u);
  EXPECT_EQ(err.Text(), "NexaCore_Init() failed\n");
}

TEST(NexaLoaderOnWindows, ReportsEveryInjectedFault) {
  Win32Systems system;
  NexaSession session(system.Systems());
  const struct {
    const char* name;
    const char* fault;  // a Faults value, or a command text for CommandStatus
    uint32_t value;
    NexaStatus expected;
    const char* err;
    // After a changed header or a missing required slot, Open leaves nothing loaded. When
    // Initialize or a later step fails, the library stays loaded until Release.
    bool stillLoaded;
  } kCases[] = {
      {"changed header", "ChangeHeader", 1, 1002, "NexaCore_Init() failed\n", false},
      {"Initialize missing", "MissingSlot", 1, 1400, "NexaCore_Init() failed\n", false},
      {"CreateSession missing", "MissingSlot", 4, 1400, "NexaCore_Init() failed\n", false},
      {"ExecuteCommand missing", "MissingSlot", 9, 1400, "NexaCore_Init() failed\n", false},
      {"unused slot 11 missing", "MissingSlot", 11, 1400, "NexaCore_Init() failed\n", false},
      {"DisconnectSession missing", "MissingSlot", 7, 0, "", true},
      {"Initialize fails", "InitializeStatus", 9, 9, "NexaCore_Init() failed\n", true},
      {"CreateSession fails", "CreateSessionFails", 1, 3, "GetPlatformPowerLimit(PL2) failed\n",
       true},
      {"ConnectSession fails", "ConnectStatus", 5, 0, "", true},
      {"PL2 read fails", kCmdGetPl2, 21, 21, "GetPlatformPowerLimit(PL2) failed\n", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    InstalledStandin standin;
    ASSERT_TRUE(standin.ok());
    RegistryStore store;
    // A command text contains spaces and a Faults name does not, which decides the call:
    // "ChangeHeader" goes to SetFault, the PL2 command to SetCommandFault.
    if (std::string(c.fault).find(' ') != std::string::npos) {
      store.SetCommandFault(c.fault, c.value);
    } else {
      store.SetFault(c.fault, c.value);
    }
    CapturedErr err;
    EXPECT_EQ(session.Open(), c.expected);
    EXPECT_EQ(err.Text(), c.err);
    EXPECT_EQ(StandinLoaded(), c.stillLoaded);
    if (std::string(c.fault) == "ConnectStatus") {
      EXPECT_EQ(session.ConnectRetryCount(), 1u);
    }
    session.Release();
    EXPECT_FALSE(StandinLoaded());
  }
}

TEST(NexaLoaderOnWindows, ReleaseWithoutASessionStillUnloads) {
  Win32Systems system;
  NexaSession session(system.Systems());
  InstalledStandin standin;
  ASSERT_TRUE(standin.ok());
  RegistryStore store;
  store.SetFault("CreateSessionFails", 1);
  CapturedErr err;
  // The PL2 read is sent even without a session, and its status, 3, becomes the result of Open.
  EXPECT_EQ(session.Open(), 3u);
  EXPECT_EQ(session.Handle(), -1);
  EXPECT_EQ(store.Calls("ConnectSession"), 0u);
  ASSERT_TRUE(StandinLoaded());

  session.Release();
  // Uninitialize answers the Initialize that succeeded and does not depend on a session;
  // DestroySession does, so it is left out.
  EXPECT_EQ(store.Calls("Uninitialize"), 1u);
  EXPECT_EQ(store.Calls("DestroySession"), 0u);
  EXPECT_FALSE(StandinLoaded());
}

TEST(NexaLoaderOnWindows, ABringUpRepeatedAfterAFailedSessionDoesNotLoadTwice) {
  Win32Systems system;
  NexaSession session(system.Systems());
  InstalledStandin standin;
  ASSERT_TRUE(standin.ok());
  RegistryStore store;
  store.SetFault("CreateSessionFails", 1);
  CapturedErr err;
  EXPECT_NE(session.Open(), 0u);
  store.SetFault("CreateSessionFails", 0);
  EXPECT_EQ(session.Open(), 0u);
  // Two Initialize calls against one Uninitialize show that the second Open closed the first load.
  // Windows counts references to a module, so a skipped free would keep the library loaded after
  // the final Release.
  EXPECT_EQ(store.Calls("Initialize"), 2u);
  EXPECT_EQ(store.Calls("Uninitialize"), 1u);

  // One reference to the module: after the release it is gone.
  session.Release();
  EXPECT_FALSE(StandinLoaded());
}

}  // namespace
}  // namespace gearbox
