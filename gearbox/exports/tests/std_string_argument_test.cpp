// AutoPnPTuning's arguments, std::string objects of Microsoft's layout: the texts read, the
// blocks freed (which address, on which heap, and never on a heap out of reach or of another
// size), and the objects refused before anything they point at is trusted, those of other
// layouts whose bytes pass the layout checks included. The host's memory lies where nothing
// is mapped, so that the argument can reach it through its reader only.
#include "exports/std_string_argument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "power/tests/fake_framework.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;

// The host's memory as the argument reads it: ranges a test places in the first 64 KiB of
// the address space, which neither Linux nor Windows ever maps. Reading a host pointer other
// than through Copy faults there, and fails the test, instead of reading the test's memory.
class HostMemory final : public MemoryReader {
 public:
  // Places `bytes` zeroed bytes, a gap after the last range, at the first address whose
  // `offset`-th byte lies on a multiple of `alignment`; returns that address.
  uintptr_t Place(size_t bytes, uintptr_t alignment = 16, uintptr_t offset = 0) {
    uintptr_t start = next_ + 64;
    start += (alignment - (start + offset) % alignment) % alignment;
    EXPECT_LE(start + bytes, kEndAddress) << "a test placed more than the space holds";
    ranges_[start] = std::vector<char>(bytes);
    next_ = start + bytes;
    return start;
  }
  // The bytes of the range placed at `address`, for the test to write.
  char* At(uintptr_t address) { return ranges_.at(address).data(); }
  // The range placed at `address` can no longer be read.
  void Forget(uintptr_t address) { ranges_.erase(address); }

  bool Copy(const void* address, void* into, size_t bytes) const override {
    const uintptr_t from = reinterpret_cast<uintptr_t>(address);
    auto range = ranges_.upper_bound(from);
    if (range == ranges_.begin()) return false;
    --range;
    const uintptr_t offset = from - range->first;
    if (offset > range->second.size() || bytes > range->second.size() - offset) return false;
    std::memcpy(into, range->second.data() + offset, bytes);
    return true;
  }

 private:
  static constexpr uintptr_t kFirstAddress = 0x1000;
  static constexpr uintptr_t kEndAddress = 0x10000;

  std::map<uintptr_t, std::vector<char>> ranges_;
  uintptr_t next_ = kFirstAddress;
};

// A heap that holds the blocks a test gives it, each of its size, and records the blocks it
// is asked to free.
class RecordingHeap final : public HostHeap {
 public:
  std::optional<uint64_t> BlockSize(const void* block) const override {
    const auto found = held.find(block);
    if (found == held.end()) return std::nullopt;
    return found->second;
  }
  void Free(void* block) override {
    EXPECT_TRUE(BlockSize(block).has_value()) << "freed a block the heap does not hold";
    freed.push_back(block);
  }

  std::map<const void*, uint64_t> held;
  std::vector<void*> freed;
};

void* AsPointer(uintptr_t address) { return reinterpret_cast<void*>(address); }

// A std::string as a host built by Microsoft's compiler makes it, in the host's memory: the
// text in place up to 15 characters, else in a block of capacity + 1 bytes, over-allocated
// from 4096 bytes on (39 bytes more) with the text on a multiple of 32, `shift` bytes after
// the block's start, and the block's address in the 8 bytes before the text.
class HostString {
 public:
  HostString(HostMemory& memory, std::string_view text, uint64_t capacity = 0, uintptr_t shift = 8)
      : memory_(memory), address_(memory.Place(sizeof(GearboxStdString), 8)) {
    GearboxStdString& fields = Fields();
    fields.size = text.size();
    fields.capacity = capacity != 0 ? capacity : (text.size() <= 15 ? 15 : text.size() | 15);
    if (fields.capacity == kInlineCapacity) {
      std::memcpy(fields.text.inline_text, text.data(), text.size());
      fields.text.inline_text[text.size()] = '\0';
      return;
    }
    blockBytes = MicrosoftBlockBytes(fields.capacity);
    const bool aligned = blockBytes != fields.capacity + 1;
    block =
        aligned ? memory.Place(blockBytes, kAlignedTextAlignment, shift) : memory.Place(blockBytes);
    const uintptr_t textAt = aligned ? block + shift : block;
    char* bytes = memory.At(block);
    if (aligned) std::memcpy(bytes + shift - sizeof block, &block, sizeof block);
    std::memcpy(bytes + (textAt - block), text.data(), text.size());
    bytes[textAt - block + text.size()] = '\0';
    fields.text.heap_text = reinterpret_cast<char*>(textAt);
  }

  GearboxStdString* object() const { return reinterpret_cast<GearboxStdString*>(address_); }
  // The object's bytes in the host's memory, for a test to spoil.
  GearboxStdString& Fields() { return *reinterpret_cast<GearboxStdString*>(memory_.At(address_)); }
  // The heap holds its block, of the size Microsoft's allocator made.
  void HoldOn(RecordingHeap& heap) const {
    if (block != 0) heap.held[AsPointer(block)] = blockBytes;
  }

  uintptr_t block = 0;  // what its owner must free: 0 for a text in place
  uint64_t blockBytes = 0;

 private:
  HostMemory& memory_;
  uintptr_t address_;
};

std::string Repeat(char c, size_t count) { return std::string(count, c); }

TEST(StdStringArgument, ReadsEachFormAndFreesTheBlockItsOwnerMustFree) {
  const struct {
    const char* name;
    std::string text;
    uint64_t capacity;  // 0: as Microsoft's library chooses for a new string
    uintptr_t shift;
    bool ownsBlock;
  } kCases[] = {
      {"empty, in place", "", 0, 8, false},
      {"a short name, in place", "Spaceship.exe", 0, 8, false},
      {"15 characters, the most in place", Repeat('a', 11) + ".exe", 0, 8, false},
      {"a terminator inside the text, in place", std::string("a\0b.exe", 7), 0, 8, false},
      {"16 characters: capacity 31 on the heap", Repeat('b', 12) + ".exe", 0, 8, true},
      {"a short text in a grown heap block", "1", 46, 8, true},
      {"a block of 4095 bytes: the text's own address", Repeat('c', 100), 4094, 8, true},
      {"a block of 4096 bytes: the address before the text", Repeat('d', 4095), 0, 8, true},
      {"an aligned text 39 bytes into its block", Repeat('e', 5000) + ".exe", 0, 39, true},
      {"a text in an aligned block, shorter than it", "game.exe", 9999, 20, true},
  };
  for (const auto& c : kCases) {
    // The heap holds the block, or it does not (ucrtbase.dll is not loaded, or the host
    // allocated from a heap of its own).
    for (const bool held : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (held ? "" : ", a block the heap does not hold"));
      HostMemory memory;
      HostString host(memory, c.text, c.capacity, c.shift);
      RecordingHeap heap;
      if (held) host.HoldOn(heap);
      {
        const StdStringArgument argument(host.object(), memory, heap);
        EXPECT_EQ(argument.Fault(), StdStringFault::kNone) << argument.Describe();
        EXPECT_EQ(argument.Text(), c.text);
        EXPECT_EQ(argument.Block(), AsPointer(host.block));
        EXPECT_EQ(argument.BlockLeft(), c.ownsBlock && !held);
        EXPECT_TRUE(heap.freed.empty()) << "freed while the argument is still in use";
      }
      ASSERT_EQ(host.block != 0, c.ownsBlock);
      const std::vector<void*> expected =
          held && c.ownsBlock ? std::vector<void*>{AsPointer(host.block)} : std::vector<void*>{};
      EXPECT_EQ(heap.freed, expected);
    }
  }
}

// The bytes of a libstdc++ std::string, the layout of a host built by MinGW's g++ (for the
// old declaration, or passing the wrong type): the text's address, the size, then the text
// in place (up to 15 characters) or the capacity and 8 bytes it never writes.
struct LibstdcxxString {
  uint64_t text;
  uint64_t size;
  union {
    char inline_text[16];
    struct {
      uint64_t capacity;
      uint64_t leftover;
    } heap;
  } rest;
};
// The cases copy one layout over the other with a single memcpy, which needs both to have the same
// size.
static_assert(sizeof(LibstdcxxString) == sizeof(GearboxStdString));

// The bytes of Microsoft's std::string built with checked iterators (_ITERATOR_DEBUG_LEVEL
// 1 or 2): 40 bytes, the first 8 the address of a block of 16 of its own (its container
// proxy), then the 32 of a release build.
struct CheckedIteratorsString {
  uint64_t proxy;
  GearboxStdString release;
};
static_assert(sizeof(CheckedIteratorsString) == 40);

// A name of 29 characters, whose libstdc++ capacity of 29 fits between its length and 4094.
const std::string kName29 = "a-target-with-a-long-name.exe";

TEST(StdStringArgument, RefusesWhatIsNotASoundStringAndFreesNothing) {
  const std::string longText = Repeat('x', 40) + ".exe";
  const std::string alignedText = Repeat('y', 4200) + ".exe";
  // Turns the sound string a case starts from into libstdc++'s layout of the same text over
  // the same block; the leftover bytes hold `leftover`, and the heap says the block has
  // `blockBytes`: 30, as libstdc++ makes it for a capacity of 29, or 32, as Microsoft's
  // allocator made it for the host's own string (a host that passes libstdc++'s layout over
  // a text it built as Microsoft's).
  const auto libstdcxx = [](uint64_t leftover, uint64_t blockBytes) {
    return [leftover, blockBytes](HostString& h, HostMemory&, RecordingHeap& heap) {
      LibstdcxxString other{};
      other.text = reinterpret_cast<uint64_t>(h.Fields().text.heap_text);
      other.size = kName29.size();
      other.rest.heap.capacity = kName29.size();
      other.rest.heap.leftover = leftover;
      std::memcpy(&h.Fields(), &other, sizeof other);
      heap.held[AsPointer(h.block)] = blockBytes;
    };
  };
  struct RefusalCase {
    std::string name;
    std::string text;  // of the sound string each case starts from
    std::function<void(HostString&, HostMemory&, RecordingHeap&)> spoil;
    StdStringFault fault;
    std::string described;
  };
  std::vector<RefusalCase> cases = {
      {"an unreadable object", "game.exe",
       [](HostString& h, HostMemory& m, RecordingHeap&) {
         m.Forget(reinterpret_cast<uintptr_t>(h.object()));
       },
       StdStringFault::kObjectUnreadable, "its 32 bytes cannot be read"},
      {"capacity 0", "game.exe",
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().capacity = 0; },
       StdStringFault::kCapacityBelowInline, "its capacity 0 is below 15"},
      {"capacity 14", "game.exe",
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().capacity = 14; },
       StdStringFault::kCapacityBelowInline, "its capacity 14 is below 15"},
      {"size 16 in place", "game.exe",
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().size = 16; },
       StdStringFault::kSizeAboveCapacity, "its size 16 is above its capacity 15"},
      {"size above a heap capacity", longText,
       [](HostString& h, HostMemory&, RecordingHeap&) {
         h.Fields().size = h.Fields().capacity + 1;
       },
       StdStringFault::kSizeAboveCapacity, "its size 48 is above its capacity 47"},
      {"capacity above max_size()", longText,
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().capacity = uint64_t{1} << 63; },
       StdStringFault::kCapacityAboveLargest,
       "its capacity 9223372036854775808 is above the largest a string can have"},
      {"a null heap text", longText,
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().text.heap_text = nullptr; },
       StdStringFault::kNullText,
       "its capacity 47 puts its text on the heap, but the text's address is null"},
      {"an unreadable heap text", longText,
       [](HostString& h, HostMemory& m, RecordingHeap&) { m.Forget(h.block); },
       StdStringFault::kTextUnreadable, "its text of 44 characters cannot be read"},
      {"a size no heap vouches for, beyond what can be read", longText,
       [](HostString& h, HostMemory&, RecordingHeap& heap) {
         heap.held.clear();
         h.Fields().size = 4000;
         h.Fields().capacity = 4094;
       },
       StdStringFault::kTextUnreadable, "its text of 4000 characters cannot be read"},
      {"no terminator in place", "game.exe",
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().text.inline_text[8] = '!'; },
       StdStringFault::kNotTerminated, "its text has no terminator after its 8 characters"},
      {"no terminator on the heap", longText,
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().size = 43; },
       StdStringFault::kNotTerminated, "its text has no terminator after its 43 characters"},
      {"an aligned text off a multiple of 32", alignedText,
       [](HostString& h, HostMemory&, RecordingHeap&) { h.Fields().text.heap_text += 8; },
       StdStringFault::kAlignedTextMisaligned,
       "its capacity 4207 asks for a text aligned to 32 bytes, and it is not"},
      {"a block 7 bytes before its aligned text", alignedText,
       [](HostString& h, HostMemory& m, RecordingHeap&) {
         const uintptr_t block = reinterpret_cast<uintptr_t>(h.Fields().text.heap_text) - 7;
         std::memcpy(m.At(h.block), &block, sizeof block);
       },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"a block 40 bytes before its aligned text", alignedText,
       [](HostString& h, HostMemory& m, RecordingHeap&) {
         const uintptr_t block = reinterpret_cast<uintptr_t>(h.Fields().text.heap_text) - 40;
         std::memcpy(m.At(h.block), &block, sizeof block);
       },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"a block after its aligned text", alignedText,
       [](HostString& h, HostMemory& m, RecordingHeap&) {
         const uintptr_t block = reinterpret_cast<uintptr_t>(h.Fields().text.heap_text) + 16;
         std::memcpy(m.At(h.block), &block, sizeof block);
       },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"the 8 bytes before an aligned text unreadable", alignedText,
       [](HostString& h, HostMemory& m, RecordingHeap&) { m.Forget(h.block); },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"a heap block smaller than the capacity asks", longText,
       [](HostString& h, HostMemory&, RecordingHeap& heap) { heap.held[AsPointer(h.block)] = 47; },
       StdStringFault::kBlockSizeMismatch,
       "its capacity 47 asks for a block of 48 bytes, and its heap block has 47"},
      {"an aligned heap block without its extra bytes", alignedText,
       [](HostString& h, HostMemory&, RecordingHeap& heap) {
         heap.held[AsPointer(h.block)] = 4208;
       },
       StdStringFault::kBlockSizeMismatch,
       "its capacity 4207 asks for a block of 4247 bytes, and its heap block has 4208"},
      {"libstdc++'s layout of a short text", "Spaceship.exe",
       [](HostString& h, HostMemory&, RecordingHeap&) {
         LibstdcxxString other{};
         other.text = reinterpret_cast<uint64_t>(h.object()) + 16;
         other.size = 13;
         std::memcpy(other.rest.inline_text, "Spaceship.exe", 14);
         std::memcpy(&h.Fields(), &other, sizeof other);
       },
       StdStringFault::kSizeAboveCapacity,
       "its size 7595447650856562771 is above its capacity 435811593840"},
      {"libstdc++'s layout of a long text, 0 left over", kName29, libstdcxx(0, 30),
       StdStringFault::kCapacityBelowInline, "its capacity 0 is below 15"},
      // Its first 32 bytes, read as a release build's: the text's address is the proxy's,
      // whose ninth byte ends a text of 8 characters, and the size is taken for the capacity.
      {"a checked-iterators build's 40 bytes", kName29,
       [](HostString& h, HostMemory& m, RecordingHeap& heap) {
         const uintptr_t proxy = m.Place(16);
         std::memcpy(m.At(proxy), "containr", 8);
         heap.held[AsPointer(proxy)] = 16;
         CheckedIteratorsString checked{};
         checked.proxy = proxy;
         checked.release = h.Fields();
         const uint64_t leftOver = 8;  // the rest of the union Microsoft's text pointer is in
         std::memcpy(checked.release.text.inline_text + 8, &leftOver, sizeof leftOver);
         std::memcpy(&h.Fields(), &checked, sizeof h.Fields());
       },
       StdStringFault::kBlockSizeMismatch,
       "its capacity 29 asks for a block of 30 bytes, and its heap block has 16"},
  };
  // What libstdc++ left over lies between the text's length and 4094: every layout check
  // passes, and only the block's size tells. Left over 29 over libstdc++'s own block of 30 is
  // the one it cannot tell: those are the bytes of a sound string of Microsoft's.
  for (const uint64_t leftover : {29, 64, 4000}) {
    for (const uint64_t blockBytes : {30, 32}) {
      if (leftover + 1 == blockBytes) continue;
      const std::string bytes = std::to_string(blockBytes);
      cases.push_back(
          {"libstdc++'s layout, " + std::to_string(leftover) + " left over, a block of " + bytes,
           kName29, libstdcxx(leftover, blockBytes), StdStringFault::kBlockSizeMismatch,
           "its capacity " + std::to_string(leftover) + " asks for a block of " +
               std::to_string(leftover + 1) + " bytes, and its heap block has " + bytes});
    }
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HostMemory memory;
    HostString host(memory, c.text);
    RecordingHeap heap;
    host.HoldOn(heap);
    c.spoil(host, memory, heap);
    {
      const StdStringArgument argument(host.object(), memory, heap);
      EXPECT_EQ(argument.Fault(), c.fault);
      EXPECT_EQ(argument.Describe(), c.described);
      EXPECT_EQ(argument.Text(), "");
      EXPECT_EQ(argument.Block(), nullptr);
    }
    EXPECT_TRUE(heap.freed.empty());
  }

  RecordingHeap heap;
  const StdStringArgument null(nullptr, HostMemory(), heap);
  EXPECT_EQ(null.Fault(), StdStringFault::kNullObject);
  EXPECT_EQ(null.Describe(), "its address is null");
}

TEST(RunWithStdStringArguments, RunsTheSessionWithBothTextsAndDestroysBothOnEveryPath) {
  const std::string longName = Repeat('g', 30) + ".exe";
  const std::string longSwitch = Repeat('1', 5000);
  const std::string notAString =
      "AutoPnPTuning: process_name_arg is not a std::string as Microsoft's x64 C++ library lays "
      "it out: its capacity 3 is below 15\n";
  const std::string switchNotAString =
      "AutoPnPTuning: csv_switch is not a std::string as Microsoft's x64 C++ library lays it "
      "out: its address is null\n";
  const std::string leftName =
      "AutoPnPTuning: the text of process_name_arg (34 characters) is in no block of the C "
      "runtime's heap (ucrtbase.dll's or the process heap), so it stays allocated: a host whose "
      "runtime keeps a heap of its own passes texts of at most 15 characters\n";
  const std::string leftSwitch =
      "AutoPnPTuning: the text of csv_switch (5000 characters) is in no block of the C runtime's "
      "heap (ucrtbase.dll's or the process heap), so it stays allocated: a host whose runtime "
      "keeps a heap of its own passes texts of at most 15 characters\n";
  const struct {
    const char* name;
    std::string processName;
    std::string csvSwitch;
    bool heapHolds;   // the blocks of both
    bool spoilName;   // capacity 3
    bool nullSwitch;  // no object at all
    int32_t session;  // what the session returns
    int32_t result;
    bool sessionRuns;
    std::string out;
    std::string err;
  } kCases[] = {
      {"both in place", "Spaceship.exe", "1", true, false, false, 0, 0, true, "", ""},
      {"both on the heap", longName, longSwitch, true, false, false, 0, 0, true, "", ""},
      {"a session that cannot start", longName, longSwitch, true, false, false, -1, -1, true, "",
       ""},
      {"the name refused", longName, longSwitch, true, true, false, 0, -1, false, notAString, ""},
      {"both refused", longName, longSwitch, true, true, true, 0, -1, false,
       notAString + switchNotAString, ""},
      {"blocks not on the heap, texts in place", "game.exe", "1", false, false, false, 0, 0, true,
       "", ""},
      {"blocks not on the heap, texts on the heap", longName, longSwitch, false, false, false, 0, 0,
       true, "", leftName + leftSwitch},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HostMemory memory;
    HostString name(memory, c.processName);
    HostString csv(memory, c.csvSwitch);
    if (c.spoilName) name.Fields().capacity = 3;
    RecordingHeap heap;
    if (c.heapHolds) {
      name.HoldOn(heap);
      csv.HoldOn(heap);
    }
    std::vector<std::pair<std::string, std::string>> calls;
    const auto run = [&](std::string n, std::string s) {
      calls.emplace_back(std::move(n), std::move(s));
      return c.session;
    };
    CapturedConsole console;
    EXPECT_EQ(RunWithStdStringArguments(name.object(), c.nullSwitch ? nullptr : csv.object(),
                                        memory, heap, run),
              c.result);
    EXPECT_EQ(console.Out(), c.out);
    EXPECT_EQ(console.Err(), c.err);
    if (c.sessionRuns) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].first, c.processName);
      EXPECT_EQ(calls[0].second, c.csvSwitch);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    std::vector<void*> expected;
    if (c.heapHolds && !c.spoilName && name.block != 0) expected.push_back(AsPointer(name.block));
    if (c.heapHolds && !c.nullSwitch && csv.block != 0) expected.push_back(AsPointer(csv.block));
    std::vector<void*> freed = heap.freed;
    std::sort(freed.begin(), freed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(freed, expected);
  }
}

}  // namespace
}  // namespace gearbox
