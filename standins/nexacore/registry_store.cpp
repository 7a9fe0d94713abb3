// Registry form of the platform store.
#include "registry_store.h"

#include <windows.h>

#include "unique_handle.h"

namespace nexa_standin {
namespace {

const std::string kState = std::string(kRegistryRoot) + "\\State";
const std::string kFaults = std::string(kRegistryRoot) + "\\Faults";
const std::string kCommandFaults = kFaults + "\\CommandStatus";
const std::string kCommandDelays = kFaults + "\\CommandDelayMs";
const std::string kCalls = std::string(kRegistryRoot) + "\\Calls";

uint32_t ReadDword(const std::string& key, const std::string& name, uint32_t fallback) {
  DWORD value = 0;
  DWORD size = sizeof value;
  // A value of another type fails here too and gives the fallback.
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS) {
    return fallback;
  }
  return value;
}

void Write(const std::string& key, const std::string& name, DWORD type, const void* data,
           DWORD size) {
  win32_handles::UniqueRegistryKey opened;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        opened.put(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExA(opened.get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), size);
}

void WriteDword(const std::string& key, const std::string& name, uint32_t value) {
  const DWORD data = value;
  Write(key, name, REG_DWORD, &data, sizeof data);
}

}  // namespace

uint32_t RegistryStore::Value(const std::string& name, uint32_t fallback) {
  return ReadDword(kState, name, fallback);
}

void RegistryStore::SetValue(const std::string& name, uint32_t value) {
  WriteDword(kState, name, value);
}

void RegistryStore::SetBytes(const std::string& name, const uint8_t* data, uint32_t size) {
  Write(kState, name, REG_BINARY, data, size);
}

// An absent value and one of zero bytes both come back empty.
std::vector<uint8_t> RegistryStore::Bytes(const std::string& name) {
  DWORD size = 0;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kState.c_str(), name.c_str(), RRF_RT_REG_BINARY, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<uint8_t> bytes(size);
  // Fails when the value has grown since its size was asked, and the result is then empty.
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kState.c_str(), name.c_str(), RRF_RT_REG_BINARY, nullptr,
                     bytes.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  // Drops the tail if the value has shrunk between the two calls.
  bytes.resize(size);
  return bytes;
}

uint32_t RegistryStore::Fault(const std::string& name) { return ReadDword(kFaults, name, 0); }

uint32_t RegistryStore::CommandFault(const std::string& commandText) {
  // The whole command text, spaces included, is the value name.
  return ReadDword(kCommandFaults, commandText, 0);
}

uint32_t RegistryStore::CommandDelayMs(const std::string& commandText) {
  return ReadDword(kCommandDelays, commandText, 0);
}

// An operation not yet counted reads as 0, so its first call stores 1.
void RegistryStore::Count(const std::string& call) { WriteDword(kCalls, call, Calls(call) + 1); }

void RegistryStore::SetFault(const std::string& name, uint32_t value) {
  WriteDword(kFaults, name, value);
}

void RegistryStore::SetCommandFault(const std::string& commandText, uint32_t status) {
  WriteDword(kCommandFaults, commandText, status);
}

uint32_t RegistryStore::Calls(const std::string& call) { return ReadDword(kCalls, call, 0); }

// The keys are not made again here; reads fall back to defaults until the next write.
void RegistryStore::Reset() { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRegistryRoot); }

}  // namespace nexa_standin
