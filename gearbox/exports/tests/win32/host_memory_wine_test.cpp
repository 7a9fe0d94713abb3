// The host's memory as Windows gives it: which ranges the readable-memory check lets a
// pointer from the host be followed into, and the heap of ucrtbase.dll, reached only when
// the process has loaded it and freeing the very block it was given.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "exports/win32/ucrt_heap.h"
#include "exports/win32/virtual_memory_probe.h"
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

TEST(VirtualMemoryProbe, ReadsOnlyCommittedReadablePages) {
  const size_t page = Pages::Size();
  const Pages readWrite(2, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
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
      {"the null page", nullptr, 1, false},
      {"a reserved page", reserved.at(0), 1, false},
      {"a page without access", noAccess.at(0), 1, false},
      {"a guard page", guarded.at(0), 1, false},
      {"a readable page and one without access", mixed.at(0), page + 1, false},
      {"a range that wraps the address space", readWrite.at(0), SIZE_MAX, false},
      {"the kernel's half of the address space", reinterpret_cast<const void*>(0xFFFF800000000000u),
       8, false},
  };
  const VirtualMemoryProbe probe;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(probe.IsReadable(c.address, c.bytes), c.readable);
  }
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

TEST(UcrtHeap, HoldsOnlyBlocksOfTheUcrtbaseTheProcessLoadedAndFreesTheOneItIsGiven) {
  ASSERT_EQ(::GetModuleHandleW(L"ucrtbase.dll"), nullptr)
      << "this test program (MinGW, msvcrt) must not have loaded ucrtbase.dll yet";
  const int onTheStack = 7;
  EXPECT_FALSE(UcrtHeap().Holds(&onTheStack));
  EXPECT_EQ(::GetModuleHandleW(L"ucrtbase.dll"), nullptr) << "UcrtHeap loaded it";

  const UniqueModule ucrt(::LoadLibraryW(L"ucrtbase.dll"));
  ASSERT_TRUE(ucrt);
  const auto allocate = reinterpret_cast<void* (*)(size_t)>(
      reinterpret_cast<void*>(::GetProcAddress(ucrt.get(), "malloc")));
  ASSERT_NE(allocate, nullptr);
  void* block = allocate(5000);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(InUseOnUcrtHeap(ucrt.get(), block));

  // Blocks of other heaps: this program's C runtime (msvcrt.dll), the process heap, a heap
  // of its own, as a host with its runtime linked statically has.
  const std::unique_ptr<char, decltype(&std::free)> runtimeBlock(
      static_cast<char*>(std::malloc(5000)), &std::free);
  const UniqueHeapBlock processBlock(::HeapAlloc(::GetProcessHeap(), 0, 5000));
  const std::unique_ptr<void, decltype(&::HeapDestroy)> ownHeap(::HeapCreate(0, 0, 0),
                                                                &::HeapDestroy);
  void* ownBlock = ::HeapAlloc(ownHeap.get(), 0, 5000);

  UcrtHeap heap;
  const struct {
    const char* name;
    const void* block;
    bool held;
  } kCases[] = {
      {"a block of ucrtbase.dll's malloc", block, true},
      {"inside that block", static_cast<char*>(block) + 32, false},
      {"a block of msvcrt.dll's malloc", runtimeBlock.get(), false},
      {"a block of the process heap", processBlock.get(), false},
      {"a block of a heap of its own", ownBlock, false},
      {"a variable on the stack", &onTheStack, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(heap.Holds(c.block), c.held);
  }

  heap.Free(block);
  EXPECT_FALSE(InUseOnUcrtHeap(ucrt.get(), block));
}

}  // namespace
}  // namespace gearbox
