// Locates the framework client library (the framework device's install folder, else the
// system folder), loads it from that full path only, and binds its interface record.
#include "power/nexa_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace gearbox {
namespace {

// Builds a path for the library, loads it, then has its exported getter fill the interface record
// in the caller's NexaLoaderState. LoadNexaLibrary drives the sequence: resolve the path, check it
// for a link, load, bind. The path comes from the first PCI device that presents an interface, or
// else from the system folder. When any step fails, the state is unloaded again, so callers find
// empty slots rather than a half-filled record.
constexpr uint32_t kCrSuccess = 0;
constexpr uint32_t kCrNoSuchValue = 37;
constexpr uint32_t kErrorInvalidArgument = 3;

// The missing-path value has every bit set, so 0xFFFFFFFF & 0x400 is nonzero; without the first
// test a missing file would count as a link.
bool IsReparsePoint(LoaderFiles& files, const char* path) {
  const uint32_t attributes = files.FileAttributes(path);
  return attributes != kInvalidFileAttributes && (attributes & kFileAttributeReparsePoint) != 0;
}

// Removes the link itself, never what it points at.
bool RemoveLink(LoaderFiles& files, const char* path) {
  const uint32_t attributes = files.FileAttributes(path);
  if (attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) != 0) {
    return files.RemoveDirectoryLink(path);
  }
  return files.RemoveFileLink(path);
}

}  // namespace

uint32_t FindNexaInstallDir(ConfigurationManager& configuration, char* directory, uint32_t size) {
  if (directory == nullptr || size == 0) return kErrorInvalidArgument;

  std::string devices;
  if (const uint32_t result = configuration.DeviceIdList("PCI", devices); result != kCrSuccess) {
    return result;
  }
  if (devices.empty() || devices[0] == '\0') return kCrNoSuchValue;

  // Steps over each string and its NUL until an empty string ends the list: for "A\0BC\0\0" the
  // steps are 2 and 3 bytes.
  for (const char* device = devices.c_str(); *device != '\0'; device += std::strlen(device) + 1) {
    uint32_t characters = 0;
    // A count of 1 is the list's closing NUL alone, so the device has no present interface and is
    // passed over.
    if (configuration.InterfaceListSize(device, characters) != kCrSuccess || characters <= 1)
      continue;
    uint32_t devNode = 0;
    if (const uint32_t result = configuration.LocateDevNode(device, devNode);
        result != kCrSuccess) {
      return result;
    }
    uint32_t bytes = size;
    // The first device with an interface decides: its result is returned even when the read fails,
    // and later devices are not tried.
    return configuration.ReadDeviceKeyString(devNode, "InstallDir", directory, bytes);
  }
  return kCrNoSuchValue;
}

char* ResolveNexaLibraryPath(ConfigurationManager& configuration, LoaderFiles& files,
                             const char* name, char* output, uint32_t size) {
  if (name == nullptr || output == nullptr || size == 0) return nullptr;

  char directory[kNexaPathSize] = {};
  if (FindNexaInstallDir(configuration, directory, sizeof directory) == 0) {
    char candidate[kNexaPathSize];
    std::snprintf(candidate, sizeof candidate, "%s%s%s", directory, "\\", name);
    if (IsReparsePoint(files, candidate)) {
      // A link planted where the library should be is removed and never followed.
      RemoveLink(files, candidate);
    } else if (files.FileExists(candidate)) {
      std::snprintf(output, size, "%s", candidate);
      return output;
    }
  }

  char systemDirectory[kNexaPathSize] = {};
  const uint32_t length = files.SystemDirectory(systemDirectory, sizeof systemDirectory);
  // A result of 260 or more is the size needed, not a length written, so 259 is the longest folder
  // accepted.
  if (length == 0 || length >= sizeof systemDirectory) {
    std::snprintf(output, size, "%s", name);
    return output;
  }
  char folder[kNexaPathSize];
  std::snprintf(folder, sizeof folder, "%s%s", systemDirectory, "\\Norvane\\NEXA");
  std::snprintf(output, size, "%s%s%s", folder, "\\", name);
  return output;
}

NexaStatus LoadNexaLibrary(const NexaLoaderSystems& systems, NexaLoaderState* loader,
                           const char* name) {
  if (loader == nullptr) return kNexaNullArgument;

  NexaStatus status = kNexaSuccess;
  if (ResolveNexaLibraryPath(systems.configuration, systems.files, name, loader->path,
                             sizeof loader->path) == nullptr) {
    status = kNexaNullArgument;
  } else if (IsReparsePoint(systems.files, loader->path) &&
             !RemoveLink(systems.files, loader->path)) {
    status = kNexaNullArgument;
  } else {
    NexaModuleRecord& record = loader->moduleRecord.emplace();
    record.module =
        systems.modules.LoadLibraryWithFlags(loader->path, kLoadLibrarySearchDefaultDirs);
    // The error is read straight after the load, before another call can replace it.
    record.loadError = record.module != nullptr ? 0 : systems.modules.LastError();
    if (record.module != nullptr) {
      status = BindNexaInterface(systems.modules, loader);
    } else {
      status = MapLoadError(record.loadError);
      // A failed load that left no error code is still a failure.
      if (status == kNexaSuccess) status = kNexaLoadFailed;
    }
  }
  // Covers a failed bind too, where the module is already loaded. The record and its loadError go
  // with it, so the returned status is what remains to explain the failure.
  if (status != kNexaSuccess) UnloadNexaLibrary(loader);
  return status;
}

NexaStatus BindNexaInterface(ModuleSystem& modules, NexaLoaderState* loader) {
  if (loader == nullptr) return kNexaNullArgument;
  if (!loader->moduleRecord || loader->moduleRecord->module == nullptr) return kNexaNotAvailable;

  // The export is looked up once; a later bind of the same loaded module reuses the pointer.
  if (loader->getter == nullptr) {
    void* address = loader->moduleRecord->module->ProcAddress("GetNexaInterface");
    if (address == nullptr) {
      loader->moduleRecord->loadError = modules.LastError();
      return kNexaNoInterface;
    }
    loader->getter = reinterpret_cast<GetNexaInterfaceFn>(address);
  }

  NexaInterface& iface = loader->iface;
  iface.signature = kNexaSignature;
  iface.version = kNexaInterfaceVersion;
  iface.recordSize = kNexaInterfaceSize;
  // Copies 9 characters and pads the other 11 bytes with NULs.
  std::strncpy(iface.apiVersion, kNexaApiVersion, sizeof iface.apiVersion);
  if (const uint32_t status = loader->getter(&iface); status != 0) return status;

  // The library could write to the whole record, so the header must still hold the values sent
  // before any slot is trusted.
  if (iface.signature != kNexaSignature || iface.version != kNexaInterfaceVersion ||
      iface.recordSize != kNexaInterfaceSize) {
    return kNexaUnsupported;
  }
  // DisconnectSession is left out because its caller tolerates null, and unused3 is not tested
  // either.
  const bool complete = iface.Initialize != nullptr && iface.Uninitialize != nullptr &&
                        iface.CreateSession != nullptr && iface.DestroySession != nullptr &&
                        iface.ConnectSession != nullptr && iface.unused8 != nullptr &&
                        iface.ExecuteCommand != nullptr && iface.unused10 != nullptr &&
                        iface.unused11 != nullptr;
  return complete ? kNexaSuccess : kNexaNotAvailable;
}

// Does not call Uninitialize; a caller that needs it must do so first, while the slots still point
// into loaded code. Clearing the getter makes the next bind look it up in the new module.
void UnloadNexaLibrary(NexaLoaderState* loader) {
  if (loader == nullptr) return;
  loader->moduleRecord.reset();
  loader->getter = nullptr;
  loader->iface = NexaInterface{};
}

}  // namespace gearbox
