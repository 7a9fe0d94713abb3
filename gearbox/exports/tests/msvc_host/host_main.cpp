// A host of gearbox.dll built as Microsoft's compiler builds one: it calls AutoPnPTuning
// with two strings passed by value as Microsoft's compiler passes std::string, then tells
// what the function returned and whether the block of each long text was freed.
//
//   gearbox_msvc_host LAYOUT NAME CSV
//
// LAYOUT "msvc": both strings as Microsoft's library builds them. LAYOUT
// "libstdcxx-name[:LEFTOVER]": the name as MinGW's libstdc++ lays out std::string (what a
// host built for the old declaration passed) over the text the host built, its last 8 bytes,
// which libstdc++ never writes, holding LEFTOVER (0 when not given), the switch as
// Microsoft's. Arguments in double quotes may hold blanks; there are no escapes. Output
// lines:
//   host: AutoPnPTuning returned N
//   host: the block of process_name_arg was freed|kept     (a long name only)
//   host: the block of csv_switch was freed|kept           (a long switch only)
// Exit code: the function's result; 64 for a bad command line, 69 without gearbox.dll, 70
// without memory.
#include <stddef.h>
#include <stdint.h>

#include "host_heap.h"
#include "host_std_string.h"

extern "C" {
[[noreturn]] __declspec(dllimport) void ExitProcess(uint32_t code);
__declspec(dllimport) const wchar_t* GetCommandLineW();
__declspec(dllimport) void* GetProcAddress(void* module, const char* name);
__declspec(dllimport) void* GetProcessHeap();
__declspec(dllimport) void* GetStdHandle(uint32_t which);
__declspec(dllimport) void* HeapAlloc(void* heap, uint32_t flags, size_t bytes);
__declspec(dllimport) void* LoadLibraryW(const wchar_t* name);
__declspec(dllimport) int WriteFile(void* file, const void* data, uint32_t bytes, uint32_t* written,
                                    void* overlapped);
}

namespace {

constexpr uint32_t kStandardOutput = 0xFFFFFFF5;  // STD_OUTPUT_HANDLE
constexpr uint32_t kExitUsage = 64;
constexpr uint32_t kExitUnavailable = 69;
constexpr uint32_t kExitNoMemory = 70;

void Write(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  uint32_t written = 0;
  WriteFile(GetStdHandle(kStandardOutput), text, static_cast<uint32_t>(length), &written, nullptr);
}

void WriteNumber(int32_t value) {
  char digits[12];
  char* at = digits + sizeof digits;
  *--at = '\0';
  int64_t rest = value < 0 ? -static_cast<int64_t>(value) : value;
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--at = '-';
  Write(at);
}

// One argument of the command line, narrowed (a character above 127 becomes '?').
struct Argument {
  char* text;
  size_t length;
};

constexpr int kArguments = 4;

// Splits the command line at blanks outside double quotes; false when there are not
// exactly kArguments or there is no memory.
bool ReadCommandLine(Argument (&arguments)[kArguments]) {
  const wchar_t* line = GetCommandLineW();
  size_t length = 0;
  while (line[length] != L'\0') ++length;
  char* narrow = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, length + kArguments));
  if (narrow == nullptr) return false;
  int count = 0;
  size_t at = 0;
  while (true) {
    while (line[at] == L' ' || line[at] == L'\t') ++at;
    if (line[at] == L'\0') break;
    if (count == kArguments) return false;
    arguments[count] = {narrow, 0};
    bool quoted = false;
    for (; line[at] != L'\0' && (quoted || (line[at] != L' ' && line[at] != L'\t')); ++at) {
      if (line[at] == L'"') {
        quoted = !quoted;
      } else {
        narrow[arguments[count].length++] = line[at] < 128 ? static_cast<char>(line[at]) : '?';
      }
    }
    narrow += arguments[count].length;
    *narrow++ = '\0';
    ++count;
  }
  return count == kArguments;
}

bool Equal(const Argument& argument, const char* text) {
  size_t i = 0;
  for (; i < argument.length; ++i) {
    if (text[i] != argument.text[i]) return false;
  }
  return text[i] == '\0';
}

constexpr char kLibstdcxxLayout[] = "libstdcxx-name";

// The leftover of a layout argument "libstdcxx-name[:LEFTOVER]"; false for another argument.
bool LibstdcxxLeftover(const Argument& argument, uint64_t& leftover) {
  size_t i = 0;
  for (; kLibstdcxxLayout[i] != '\0'; ++i) {
    if (i == argument.length || argument.text[i] != kLibstdcxxLayout[i]) return false;
  }
  leftover = 0;
  if (i == argument.length) return true;
  if (argument.text[i] != ':' || ++i == argument.length) return false;
  for (; i < argument.length; ++i) {
    if (argument.text[i] < '0' || argument.text[i] > '9') return false;
    leftover = leftover * 10 + static_cast<uint64_t>(argument.text[i] - '0');
  }
  return true;
}

// libstdc++'s std::string on x64: the text's address, the size, then the text in place (up
// to 15 characters) or the capacity and 8 bytes left as they were. Built over the text of
// `from`, which keeps owning it.
struct LibstdcxxString {
  LibstdcxxString(const HostString& from, uint64_t leftover) : text(from.Text()), size(from.size) {
    if (size > HostString::kInlineCapacity) {
      rest.heap.capacity = size;
      rest.heap.leftover = leftover;
      return;
    }
    for (size_t i = 0; i <= size; ++i) rest.inline_text[i] = text[i];
    text = rest.inline_text;
  }

  const char* text;
  uint64_t size;
  union {
    char inline_text[16];
    struct {
      uint64_t capacity;
      uint64_t leftover;
    } heap;
  } rest{};
};
static_assert(sizeof(LibstdcxxString) == 32);

void TellBlock(const char* name, const void* block) {
  if (block == nullptr) return;
  Write("host: the block of ");
  Write(name);
  Write(BlockInUse(block) ? " was kept\n" : " was freed\n");
}

uint32_t Run() {
  Argument arguments[kArguments];
  uint64_t leftover = 0;
  if (!ReadCommandLine(arguments) ||
      (!Equal(arguments[1], "msvc") && !LibstdcxxLeftover(arguments[1], leftover))) {
    Write("usage: gearbox_msvc_host msvc|libstdcxx-name[:LEFTOVER] NAME CSV\n");
    return kExitUsage;
  }
  void* gearbox = LoadLibraryW(L"gearbox.dll");
  void* address = gearbox != nullptr ? GetProcAddress(gearbox, "AutoPnPTuning") : nullptr;
  if (address == nullptr) {
    Write("host: cannot load AutoPnPTuning from gearbox.dll\n");
    return kExitUnavailable;
  }

  HostString name(arguments[2].text, arguments[2].length);
  HostString csv(arguments[3].text, arguments[3].length);
  if (!name.Built() || !csv.Built()) {
    Write("host: no memory for the strings\n");
    return kExitNoMemory;
  }
  const void* nameBlock = name.Block();
  const void* csvBlock = csv.Block();
  int32_t result = 0;
  if (Equal(arguments[1], "msvc")) {
    using Tune = int32_t (*)(HostString, HostString);
    result = reinterpret_cast<Tune>(address)(static_cast<HostString&&>(name),
                                             static_cast<HostString&&>(csv));
  } else {
    // The name stays the host's: what is passed only points at its text.
    LibstdcxxString libstdcxx(name, leftover);
    using Tune = int32_t (*)(LibstdcxxString*, HostString);
    result = reinterpret_cast<Tune>(address)(&libstdcxx, static_cast<HostString&&>(csv));
  }
  Write("host: AutoPnPTuning returned ");
  WriteNumber(result);
  Write("\n");
  TellBlock("process_name_arg", nameBlock);
  TellBlock("csv_switch", csvBlock);
  return static_cast<uint32_t>(result);
}

}  // namespace

extern "C" [[noreturn]] void HostMain() { ExitProcess(Run()); }
