// Finding, loading, binding and unloading the framework client library.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "power/configuration_manager.h"
#include "power/loader_files.h"
#include "power/module_system.h"
#include "power/nexa_records.h"
#include "power/nexa_status.h"

namespace gearbox {

inline constexpr uint32_t kNexaPathSize = 260;
inline constexpr char kNexaLibraryName[] = "nexacore.dll";
// Search only the application folder, the system folder and folders the process added.
inline constexpr uint32_t kLoadLibrarySearchDefaultDirs = 0x1000;

struct NexaModuleRecord {
  std::unique_ptr<LoadedModule> module;  // the library's only owner
  uint32_t loadError = 0;                // the Windows error the load left, recorded either way
};

// The operating system as the loader sees it; each must outlive whoever holds this.
struct NexaLoaderSystems {
  ConfigurationManager& configuration;
  LoaderFiles& files;
  ModuleSystem& modules;
};

struct NexaLoaderState {
  char path[kNexaPathSize] = {};
  std::optional<NexaModuleRecord> moduleRecord;
  GetNexaInterfaceFn getter = nullptr;
  NexaInterface iface = {};
};

// Reads the framework device's "InstallDir" into `directory`; 0 or a configuration-manager
// or registry error, 3 when an argument is missing.
uint32_t FindNexaInstallDir(ConfigurationManager& configuration, char* directory, uint32_t size);

// The full path to load `name` from; null when an argument is missing.
char* ResolveNexaLibraryPath(ConfigurationManager& configuration, LoaderFiles& files,
                             const char* name, char* output, uint32_t size);

NexaStatus LoadNexaLibrary(const NexaLoaderSystems& systems, NexaLoaderState* loader,
                           const char* name);
NexaStatus BindNexaInterface(ModuleSystem& modules, NexaLoaderState* loader);
void UnloadNexaLibrary(NexaLoaderState* loader);

}  // namespace gearbox
