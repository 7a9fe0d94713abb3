// Registry reads and writes of the stand-in's values.
#include "win32/registry_values.h"

#include <windows.h>

#include <vector>

#include "unique_handle.h"

namespace koexp_standin {
namespace {

// Every call goes to the registry afresh, by the full path that the constructor fixes, so an
// object holds no values that could go stale. Both setters go through Write, which creates the key
// on demand, while the getters query by path. Failures are not reported: a failed write is
// dropped, and a failed read looks like an absent value.
constexpr char kRoot[] = "SOFTWARE\\KoExpVimaStandin";

void Write(const std::string& key, std::string_view name, DWORD type, const void* data,
           DWORD size) {
  win32_handles::UniqueRegistryKey opened;
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        opened.put(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExA(opened.get(), std::string(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                   size);
}

}  // namespace

RegistryValues::RegistryValues(std::string_view subkey)
    : key_(std::string(kRoot) + "\\" + std::string(subkey)) {}

uint32_t RegistryValues::Number(std::string_view name) const {
  DWORD value = 0;
  DWORD size = sizeof value;
  // The flag admits only REG_DWORD, so a value stored with another type also reads as 0.
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key_.c_str(), std::string(name).c_str(), RRF_RT_REG_DWORD,
                     nullptr, &value, &size) != ERROR_SUCCESS) {
    return 0;
  }
  return value;
}

std::string RegistryValues::Text(std::string_view name) const {
  const std::string value(name);
  DWORD size = 0;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key_.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                     nullptr, &size) != ERROR_SUCCESS) {
    return {};
  }
  // The first call gave only the size. If the value outgrows this buffer before the second call,
  // that call fails and the result is empty.
  std::vector<char> text(size + 1);
  size = static_cast<DWORD>(text.size());
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key_.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr,
                     text.data(), &size) != ERROR_SUCCESS) {
    return {};
  }
  // Stops at the first NUL, so the spare bytes of the buffer stay out.
  return std::string(text.data());
}

void RegistryValues::SetNumber(std::string_view name, uint32_t value) const {
  const DWORD data = value;
  Write(key_, name, REG_DWORD, &data, sizeof data);
}

void RegistryValues::SetText(std::string_view name, std::string_view text) const {
  const std::string data(text);
  // The terminator is stored too: "abc" is written as 4 bytes.
  Write(key_, name, REG_SZ, data.c_str(), static_cast<DWORD>(data.size() + 1));
}

void RegistryValues::Delete() const {
  ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str());
  // Refused while the other subkey is still there.
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRoot);
}

}  // namespace koexp_standin
