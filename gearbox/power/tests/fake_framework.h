// A fake operating system for the loader and a fake framework client library behind it,
// so the loader, session, commands and exports run natively with every outcome chosen.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "power/configuration_manager.h"
#include "power/loader_files.h"
#include "power/module_system.h"
#include "power/nexa_records.h"
#include "power/nexa_session.h"

namespace gearbox::testing {

// One ExecuteCommand call as the library saw it.
struct RecordedCommand {
  NexaSessionHandle session = 0;
  uint32_t commandType = 0;
  std::string text;  // up to the first NUL
  uint32_t commandSize = 0;
  uint32_t commandLength = 0;
  bool hasInput = false;
  uint32_t inputType = 0;
  uint32_t inputSize = 0;
  uint32_t inputLength = 0;
  std::vector<uint8_t> inputBytes;
  bool hasOutput = false;
  uint32_t outputType = 0;
  uint32_t outputSize = 0;
  uint32_t outputLength = 0;
};

// The fake library: platform values, chosen statuses and a log of every call.
struct FakeLibrary {
  // GetNexaInterface
  uint32_t getInterfaceStatus = 0;
  bool changeHeader = false;
  int missingSlot = 0;  // 1..11: that slot is left null
  // Slots
  uint32_t initializeStatus = 0;
  NexaSessionHandle createdSession = 42;
  uint32_t connectStatus = 0;
  std::map<std::string, uint32_t> commandStatus;  // by command text; default 0
  // Platform values
  uint32_t prefMax = 10000;
  uint32_t pl1 = 28000;
  uint32_t pl2 = 64000;
  uint32_t pl1Enable = 1;
  uint32_t pl2Enable = 0;
  // Called with each call as it is logged, before it does anything: a test raises from
  // the library here, or learns how far its caller got.
  std::function<void(const std::string& call)> onCall;
  // What happened
  std::vector<std::string> calls;  // "Initialize", "CreateSession", ..., "Execute <text>"
  std::vector<RecordedCommand> commands;
  std::vector<uint8_t> clientInfoBytes;  // what CreateSession was handed (1456 bytes)

  int Count(const std::string& call) const;
};

// The fake operating system for the loader: one machine whose configuration manager, files
// and module loader agree (a module loads when its file is there).
struct FakeSystem final : ConfigurationManager, LoaderFiles, ModuleSystem {
  // Configuration manager
  uint32_t deviceListResult = 0;
  std::vector<std::string> devices;
  std::map<std::string, uint32_t> interfaceCharacters;  // by device ID
  uint32_t locateResult = 0;
  uint32_t installDirResult = 0;
  std::string installDir;
  // Files
  std::map<std::string, uint32_t> attributes;  // path -> attributes; absent = missing
  bool removeSucceeds = true;
  std::vector<std::string> removedDirectories;
  std::vector<std::string> removedFiles;
  std::string systemDirectory = "C:\\windows\\system32";
  // Modules
  uint32_t loadError = 0;          // 0: the load succeeds when the file exists, else 126
  bool loadFailsSilently = false;  // the load fails and leaves error 0
  bool exportsGetter = true;
  std::vector<std::string> loadedPaths;
  std::vector<uint32_t> loadFlags;
  int freed = 0;
  uint32_t lastError = 0;

  // A module file at `path` that loads.
  void AddFile(const std::string& path) { attributes[path] = 0x20; }
  std::string SystemLibraryPath() const {
    return systemDirectory + "\\Norvane\\NEXA\\nexacore.dll";
  }
  // This machine as the loader's three systems.
  NexaLoaderSystems Systems() { return {*this, *this, *this}; }

  uint32_t DeviceIdList(const char* enumerator, std::string& list) override;
  uint32_t InterfaceListSize(const char* deviceId, uint32_t& characters) override;
  uint32_t LocateDevNode(const char* deviceId, uint32_t& devNode) override;
  uint32_t ReadDeviceKeyString(uint32_t devNode, const char* valueName, char* buffer,
                               uint32_t& size) override;
  uint32_t FileAttributes(const char* path) override;
  bool FileExists(const char* path) override;
  bool RemoveDirectoryLink(const char* path) override;
  bool RemoveFileLink(const char* path) override;
  uint32_t SystemDirectory(char* buffer, uint32_t size) override;
  // The module counts in `freed` when it goes.
  std::unique_ptr<LoadedModule> LoadLibraryWithFlags(const char* path, uint32_t flags) override;
  uint32_t LastError() override;
};

// A fresh fake system and library, with the library present in the system folder, and a
// framework session over them. One at a time: the library's slots reach the newest one.
class FakeFramework {
 public:
  FakeFramework();
  ~FakeFramework();
  FakeFramework(const FakeFramework&) = delete;
  FakeFramework& operator=(const FakeFramework&) = delete;

  FakeSystem system;
  FakeLibrary library;
  NexaSession session{system.Systems()};
};

// Captures std::cout and std::cerr while alive.
class CapturedConsole {
 public:
  CapturedConsole();
  ~CapturedConsole();
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  std::string Out() const { return out_.str(); }
  std::string Err() const { return err_.str(); }

 private:
  std::ostringstream out_;
  std::ostringstream err_;
  std::streambuf* savedOut_;
  std::streambuf* savedErr_;
};

}  // namespace gearbox::testing
