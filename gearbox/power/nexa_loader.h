// Finding, loading, binding and unloading the framework client library.
#pragma once

#include <cstdint>
#include <optional>

#include "power/loader_system.h"
#include "power/nexa_records.h"
#include "power/nexa_status.h"

namespace gearbox {

inline constexpr uint32_t kNexaPathSize = 260;
inline constexpr char kNexaLibraryName[] = "nexacore.dll";
// Search only the application folder, the system folder and folders the process added.
inline constexpr uint32_t kLoadLibrarySearchDefaultDirs = 0x1000;

struct NexaModuleRecord {
  void* module = nullptr;
  uint32_t loadError = 0;  // the Windows error the load left, recorded either way
};

struct NexaLoaderState {
  char path[kNexaPathSize] = {};
  std::optional<NexaModuleRecord> moduleRecord;
  GetNexaInterfaceFn getter = nullptr;
  NexaInterface iface = {};
};

// Reads the framework device's "InstallDir" into `directory`; 0 or a configuration-manager
// or registry error, 3 when an argument is missing.
uint32_t FindNexaInstallDir(LoaderSystem& system, char* directory, uint32_t size);

// The full path to load `name` from; null when an argument is missing.
char* ResolveNexaLibraryPath(LoaderSystem& system, const char* name, char* output, uint32_t size);

// Each step asks the operating system through `system`.
NexaStatus LoadNexaLibrary(LoaderSystem& system, NexaLoaderState* loader, const char* name);
NexaStatus BindNexaInterface(LoaderSystem& system, NexaLoaderState* loader);
void UnloadNexaLibrary(LoaderSystem& system, NexaLoaderState* loader);

}  // namespace gearbox
