// The host's memory as Windows gives it: which ranges the reader copies (and that it copies
// them exactly), and the C runtime's heaps, reached only when the process has loaded
// ucrtbase.dll, giving each block's size, freeing the very block they were given, and
// keeping ucrtbase.dll loaded while they live. What holds on Windows is checked as it holds
// there: the Universal C Runtime's heap is the process heap, which Wine gives ucrtbase.dll
// a heap of its own beside.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "exports/win32/process_memory_reader.h"
#include "exports/win32/runtime_heaps.h"
#include "os/win32/unique_handle.h"

namespace gearbox {
namespace {

// Pages of their own, released with this object.
class Pages {
 public:
  Pages(size_t count, DWORD allocation, DWORD protection)
      : base_(static_cast<char*>(::VirtualAlloc(nullptr, count * Size(), allocation, protection))) {
  }
  ~Pages() {
    if (base_ != nullptr) ::VirtualFree(base_, 0, MEM_RELEASE);
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  char* at(size_t page) const { return base_ + page * Size(); }
  static size_t Size() {
    SYSTEM_INFO info{};
    ::GetSystemInfo(&info);
    return info.dwPageSize;
  }

 private:
  char* base_;
};

TEST(ProcessMemoryReader, CopiesOnlyCommittedReadablePagesAndCopiesThemExactly) {
  const size_t page = Pages::Size();
  const Pages readWrite(2, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  for (size_t i = 0; i < 2 * page; ++i) readWrite.at(0)[i] = static_cast<char>(i * 7);
  const Pages readOnly(1, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
  const Pages reserved(1, MEM_RESERVE, PAGE_NOACCESS);
  const Pages noAccess(1, MEM_COMMIT | MEM_RESERVE, PAGE_NOACCESS);
  const Pages guarded(1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE | PAGE_GUARD);
  // Readable, then a page without access: a range over both cannot be read.
  const Pages mixed(2, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  DWORD old = 0;
  ASSERT_TRUE(::VirtualProtect(mixed.at(1), page, PAGE_NOACCESS, &old));
  const int onTheStack = 7;

  const struct {
    const char* name;
    const void* address;
    size_t bytes;
    bool readable;
  } kCases[] = {
      {"a variable on the stack", &onTheStack, sizeof onTheStack, true},
      {"two read-write pages", readWrite.at(0), 2 * page, true},
      {"a read-only page", readOnly.at(0), page, true},
      {"the last byte of a readable page", mixed.at(1) - 1, 1, true},
      {"nothing at all", nullptr, 0, true},
      {"the null page", nullptr, 1, false},
      {"a reserved page", reserved.at(0), 1, false},
      {"a page without access", noAccess.at(0), 1, false},
      {"a guard page", guarded.at(0), 1, false},
      {"a readable page and one without access", mixed.at(0), page + 1, false},
      {"a range that wraps the address space", readWrite.at(0), SIZE_MAX, false},
      {"the kernel's half of the address space", reinterpret_cast<const void*>(0xFFFF800000000000u),
       8, false},
  };
  const ProcessMemoryReader reader;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const size_t room = c.readable ? c.bytes : 16;
    std::vector<char> copy(room + 1, '\x5A');
    EXPECT_EQ(reader.Copy(c.address, copy.data(), c.bytes), c.readable);
    if (c.readable && c.bytes != 0) {
      EXPECT_EQ(std::memcmp(copy.data(), c.address, c.bytes), 0);
      EXPECT_EQ(copy[c.bytes], '\x5A') << "copied past the range";
    }
  }
}

// A host that changes a page's protection while the reader copies it: the copy either
// succeeds exactly or fails, and never faults, as a look-up of the pages followed by a plain
// read of them does within a few hundred tries (between the two the page may have gone).
TEST(ProcessMemoryReader, NeverFaultsOnAPageWhoseProtectionChangesUnderIt) {
  const Pages page(1, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  std::memset(page.at(0), 0x3C, Pages::Size());
  std::atomic<bool> stop{false};
  std::thread host([&] {
    DWORD old = 0;
    while (!stop.load()) {
      ::VirtualProtect(page.at(0), Pages::Size(), PAGE_NOACCESS, &old);
      ::VirtualProtect(page.at(0), Pages::Size(), PAGE_READWRITE, &old);
    }
  });
  const ProcessMemoryReader reader;
  const std::vector<char> expected(64, 0x3C);
  int copied = 0;
  const ULONGLONG start = ::GetTickCount64();
  while (::GetTickCount64() - start < 1000) {
    std::vector<char> copy(64, 0);
    if (!reader.Copy(page.at(0), copy.data(), copy.size())) continue;
    ++copied;
    if (copy != expected) {
      ADD_FAILURE() << "a copy that succeeded differs from the page";
      break;
    }
  }
  stop.store(true);
  host.join();
  RecordProperty("copied", copied);
}

// ucrtbase.dll's own view of its heap: whether `block` is a block in use.
bool InUseOnUcrtHeap(HMODULE ucrt, const void* block) {
  struct HeapInfo {
    int* entry;
    size_t size;
    int useFlag;
  };
  constexpr int kHeapOk = -2;
  constexpr int kUsedEntry = 1;
  const auto walk = reinterpret_cast<int (*)(HeapInfo*)>(
      reinterpret_cast<void*>(::GetProcAddress(ucrt, "_heapwalk")));
  if (walk == nullptr) ADD_FAILURE() << "ucrtbase.dll has no _heapwalk";
  HeapInfo info{};
  while (walk != nullptr && walk(&info) == kHeapOk) {
    if (info.entry == block) return info.useFlag == kUsedEntry;
  }
  return false;
}

template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

TEST(RuntimeHeaps, HoldTheBlocksOfTheRuntimesHeapsWithTheirSizesAndFreeTheOneTheyAreGiven) {
  ASSERT_EQ(::GetModuleHandleW(L"ucrtbase.dll"), nullptr)
      << "this test program (MinGW, msvcrt) must not have loaded ucrtbase.dll yet";
  const int onTheStack = 7;
  {
    const RuntimeHeaps withoutRuntime;
    EXPECT_FALSE(withoutRuntime.BlockSize(&onTheStack).has_value());
  }
  EXPECT_EQ(::GetModuleHandleW(L"ucrtbase.dll"), nullptr) << "RuntimeHeaps loaded it";

  const UniqueModule ucrt(::LoadLibraryW(L"ucrtbase.dll"));
  ASSERT_TRUE(ucrt);
  const auto allocate = Export<void* (*)(size_t)>(ucrt.get(), "malloc");
  ASSERT_NE(allocate, nullptr);
  void* block = allocate(4135);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(InUseOnUcrtHeap(ucrt.get(), block));

  // Blocks of other heaps: this program's C runtime (msvcrt.dll), the process heap (the
  // Universal C Runtime's on Windows, linked dynamically or statically), a heap of its own,
  // as a runtime with a heap of its own has.
  const std::unique_ptr<char, decltype(&std::free)> runtimeBlock(
      static_cast<char*>(std::malloc(5000)), &std::free);
  void* processBlock = ::HeapAlloc(::GetProcessHeap(), 0, 30);
  ASSERT_NE(processBlock, nullptr);
  const std::unique_ptr<void, decltype(&::HeapDestroy)> ownHeap(::HeapCreate(0, 0, 0),
                                                                &::HeapDestroy);
  void* ownBlock = ::HeapAlloc(ownHeap.get(), 0, 5000);

  RuntimeHeaps heaps;
  const struct {
    const char* name;
    const void* block;
    std::optional<uint64_t> size;
  } kCases[] = {
      {"a block of ucrtbase.dll's malloc", block, 4135},
      {"inside that block", static_cast<char*>(block) + 32, std::nullopt},
      {"a block of the process heap", processBlock, 30},
      {"a block of msvcrt.dll's malloc", runtimeBlock.get(), std::nullopt},
      {"a block of a heap of its own", ownBlock, std::nullopt},
      {"a variable on the stack", &onTheStack, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(heaps.BlockSize(c.block), c.size);
  }

  heaps.Free(block);
  EXPECT_FALSE(InUseOnUcrtHeap(ucrt.get(), block));
  heaps.Free(processBlock);
  EXPECT_FALSE(::HeapValidate(::GetProcessHeap(), 0, processBlock));
}

// The host may unload ucrtbase.dll while a session runs: the heaps keep it loaded until they
// go, so that the free() they found still points at it.
TEST(RuntimeHeaps, KeepUcrtbaseLoadedWhileTheyLive) {
  UniqueModule ucrt(::LoadLibraryW(L"ucrtbase.dll"));
  ASSERT_TRUE(ucrt);
  {
    const RuntimeHeaps heaps;
    ucrt.reset();
    EXPECT_NE(::GetModuleHandleW(L"ucrtbase.dll"), nullptr) << "unloaded under the heaps";
  }
  EXPECT_EQ(::GetModuleHandleW(L"ucrtbase.dll"), nullptr) << "the heaps keep it loaded still";
}

}  // namespace
}  // namespace gearbox
