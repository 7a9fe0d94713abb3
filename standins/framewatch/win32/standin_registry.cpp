// Registry reads and writes of the stand-in's faults and call counts.
#include "standin_registry.h"

#include <windows.h>

#include <vector>

#include "unique_handle.h"

namespace framewatch_standin::registry {
namespace {

// Stores faults and call counts as values under two subkeys of one root in HKEY_LOCAL_MACHINE, so
// separate processes can share them. The public functions choose the subkey and pass through
// ReadDword and Write, except for fault texts, which are read directly. Errors are not reported: a
// failed read gives 0 or an empty text, and a failed write changes nothing.
const std::string kFaults = std::string(kRegistryRoot) + "\\Faults";
const std::string kCalls = std::string(kRegistryRoot) + "\\Calls";

// A missing value, one of another type and a stored 0 all read as 0, so callers cannot tell them
// apart.
uint32_t ReadDword(const std::string& key, const std::string& name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS) {
    return 0;
  }
  return value;
}

// Creates the key if it does not exist, so nothing has to be set up before the first write or
// after Reset.
void Write(const std::string& key, const std::string& name, DWORD type, const void* data,
           DWORD size) {
  win32_handles::UniqueRegistryKey opened;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        opened.put(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExA(opened.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

}  // namespace

uint32_t FaultValue(const std::string& name) { return ReadDword(kFaults, name); }

std::string FaultText(const std::string& name) {
  DWORD size = 0;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kFaults.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<char> text(size + 1);
  // The first call left the size of the data here; the second needs the capacity of the buffer.
  size = static_cast<DWORD>(text.size());
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kFaults.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  return std::string(text.data());
}

void SetFaultValue(const std::string& name, uint32_t value) {
  const DWORD data = value;
  Write(kFaults, name, REG_DWORD, &data, sizeof data);
}

void SetFaultText(const std::string& name, const std::string& text) {
  // The + 1 stores the terminating null, which the size of a REG_SZ value has to include.
  Write(kFaults, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

uint32_t CallValue(const std::string& name) { return ReadDword(kCalls, name); }

void SetCallValue(const std::string& name, uint32_t value) {
  const DWORD data = value;
  Write(kCalls, name, REG_DWORD, &data, sizeof data);
}

// A name not counted yet reads as 0, so its first call stores 1.
void CountCall(const std::string& name) { SetCallValue(name, CallValue(name) + 1); }

// Removes the root with both subkeys, so faults and counts are cleared together.
void Reset() { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRegistryRoot); }

}  // namespace framewatch_standin::registry
