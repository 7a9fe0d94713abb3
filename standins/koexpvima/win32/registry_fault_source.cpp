// The registry form of the faults and the call log: HKLM\SOFTWARE\KoExpVimaStandin\Faults
// and \Calls, seen alike by every process that loads the library and by the tests.
#include <windows.h>

#include <mutex>
#include <vector>

#include "fault_source.h"
#include "unique_handle.h"

namespace koexp_standin {
namespace {

// Keeps faults and call records as registry values under one root, in two subkeys that differ only
// in their use. The class turns each operation into a read or write helper with the key it belongs
// to, and the helpers open the registry anew on each call, so a value changed by another process
// is seen at the next read. Failures are not reported: a read gives zero or an empty string, and a
// write is dropped.
constexpr char kRoot[] = "SOFTWARE\\KoExpVimaStandin";
constexpr char kFaults[] = "SOFTWARE\\KoExpVimaStandin\\Faults";
constexpr char kCalls[] = "SOFTWARE\\KoExpVimaStandin\\Calls";

uint32_t ReadNumber(const char* key, std::string_view name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key, std::string(name).c_str(), RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS) {
    // A missing value and one of another type both end here, so a caller cannot tell them from a
    // stored 0.
    return 0;
  }
  return value;
}

std::string ReadText(const char* key, std::string_view name) {
  const std::string value(name);
  DWORD size = 0;
  // With no buffer given, this call only asks for the size. The value can change before the second
  // call; if it has outgrown the buffer by then, that call fails and the result is empty.
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                     &size) != ERROR_SUCCESS) {
    return {};
  }
  std::vector<char> text(size + 1);
  size = static_cast<DWORD>(text.size());
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, key, value.c_str(), RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS) {
    return {};
  }
  // Built from the pointer, so the text ends at the first null and the spare bytes of the buffer
  // are left out.
  return std::string(text.data());
}

void Write(const char* key, std::string_view name, DWORD type, const void* data, DWORD size) {
  win32_handles::UniqueRegistryKey opened;
  // Opens the key or creates it if absent, so the first write after a Reset needs no preparation.
  if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        opened.put(), nullptr) != ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExA(opened.get(), std::string(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                   size);
}

void WriteNumber(const char* key, std::string_view name, uint32_t value) {
  const DWORD data = value;
  Write(key, name, REG_DWORD, &data, sizeof data);
}

void WriteText(const char* key, std::string_view name, std::string_view text) {
  // The copy supplies the closing null that a string_view need not have. REG_SZ counts it in the
  // size, so "abc" is written as 4 bytes.
  const std::string data(text);
  Write(key, name, REG_SZ, data.c_str(), static_cast<DWORD>(data.size() + 1));
}

class RegistryFaultSource final : public FaultSource {
 public:
  uint32_t FaultValue(std::string_view name) override { return ReadNumber(kFaults, name); }
  std::string FaultText(std::string_view name) override { return ReadText(kFaults, name); }
  void SetFaultValue(std::string_view name, uint32_t value) override {
    WriteNumber(kFaults, name, value);
  }
  void SetFaultText(std::string_view name, std::string_view text) override {
    WriteText(kFaults, name, text);
  }

  uint32_t CallValue(std::string_view name) override { return ReadNumber(kCalls, name); }
  std::string CallText(std::string_view name) override { return ReadText(kCalls, name); }
  void SetCallValue(std::string_view name, uint32_t value) override {
    WriteNumber(kCalls, name, value);
  }
  void SetCallText(std::string_view name, std::string_view text) override {
    WriteText(kCalls, name, text);
  }
  // One count at a time within this process; processes counting the same name at the same
  // moment may lose a count.
  void CountCall(std::string_view name) override {
    // Held over both the read and the write; otherwise two threads could read the same 5 and both
    // store 6.
    std::lock_guard lock(counting_);
    SetCallValue(name, CallValue(name) + 1);
  }

  // Removes the root with both subkeys, so faults and counts vanish together, and for other
  // processes too.
  void Reset() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRoot); }

 private:
  std::mutex counting_;
};

}  // namespace

FaultSource& ProcessFaultSource() {
  // Created once, at the first call, so all callers in the process share the one counting mutex.
  static RegistryFaultSource source;
  return source;
}

}  // namespace koexp_standin
