// A host of gearbox.dll as a host's developer builds one from the kit: Microsoft's ABI, no C
// runtime, linked against the kit's gearbox.lib so that the loader binds the exports by
// name when the program starts (no LoadLibrary, no GetProcAddress). It reads PrefMax, sets
// it to 2100 and reads it again:
//   kit host: GetPrefMaxWrapper returned R, PrefMax V
//   kit host: SetPrefMaxWrapper(2100) returned R
//   kit host: GetPrefMaxWrapper returned R, PrefMax V
// Exit code: 0 when every call succeeded, 1 otherwise.
//
// gearbox.h declares AutoPnPTuning with std::string, which this program has no library
// for, so it declares the two exports it calls itself, as gearbox.h declares them.
#include <stdint.h>

extern "C" {
[[noreturn]] __declspec(dllimport) void ExitProcess(uint32_t code);
__declspec(dllimport) void* GetStdHandle(uint32_t which);
__declspec(dllimport) int WriteFile(void* file, const void* data, uint32_t bytes, uint32_t* written,
                                    void* overlapped);

__declspec(dllimport) int32_t SetPrefMaxWrapper(uint32_t value);
__declspec(dllimport) int32_t GetPrefMaxWrapper(uint32_t* value);
}

namespace {

constexpr uint32_t kStandardOutput = 0xFFFFFFF5;  // STD_OUTPUT_HANDLE

void Write(const char* text) {
  uint32_t length = 0;
  while (text[length] != '\0') ++length;
  uint32_t written = 0;
  WriteFile(GetStdHandle(kStandardOutput), text, length, &written, nullptr);
}

void WriteNumber(int64_t value) {
  char digits[24];
  char* at = digits + sizeof digits;
  *--at = '\0';
  uint64_t rest = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--at = '-';
  Write(at);
}

bool Read() {
  uint32_t value = 0;
  const int32_t result = GetPrefMaxWrapper(&value);
  Write("kit host: GetPrefMaxWrapper returned ");
  WriteNumber(result);
  Write(", PrefMax ");
  WriteNumber(value);
  Write("\n");
  return result == 0;
}

}  // namespace

extern "C" [[noreturn]] void KitHostMain() {
  bool ok = Read();
  const int32_t set = SetPrefMaxWrapper(2100);
  Write("kit host: SetPrefMaxWrapper(2100) returned ");
  WriteNumber(set);
  Write("\n");
  ok = set == 0 && ok;
  ok = Read() && ok;
  ExitProcess(ok ? 0 : 1);
}
