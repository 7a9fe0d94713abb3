// AutoPnPTuning's arguments, std::string objects of Microsoft's layout: the texts read, the
// blocks freed (which address, on which heap, and never on a heap out of reach), and the
// objects refused before anything they point at is trusted.
#include "exports/std_string_argument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "power/tests/fake_framework.h"

namespace gearbox {
namespace {

using testing::CapturedConsole;

// A heap that holds the blocks a test gives it and records the blocks it is asked to free.
class RecordingHeap final : public HostHeap {
 public:
  bool Holds(const void* block) const override { return held.count(block) != 0; }
  // The block stays in held, so a second free of the same block passes the check here and shows
  // instead as a second entry in freed, which the tests compare as a whole.
  void Free(void* block) override {
    EXPECT_TRUE(Holds(block)) << "freed a block the heap does not hold";
    freed.push_back(block);
  }

  std::set<const void*> held;
  std::vector<void*> freed;
};

// Memory that a test marks readable; nothing else is.
class MarkedMemory final : public MemoryProbe {
 public:
  void Mark(const void* address, size_t bytes) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    ranges_.push_back({start, start + bytes});
  }
  bool IsReadable(const void* address, size_t bytes) const override {
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    for (const auto& [begin, end] : ranges_) {
      // The range must lie inside one marked range; two marks side by side do not add up. Testing
      // start <= end first keeps end - start from wrapping, and comparing sizes rather than adding
      // bytes to start keeps a huge size from overflowing. With [100, 132) marked, 32 bytes at 100
      // pass and 8 bytes at 125 fail, since 7 are left.
      if (start >= begin && start <= end && bytes <= end - start) return true;
    }
    return false;
  }

 private:
  std::vector<std::pair<uintptr_t, uintptr_t>> ranges_;
};

// A std::string as a host built by Microsoft's compiler makes it: the text in place up to
// 15 characters, else in a block of capacity + 1 bytes, over-allocated from 4096 bytes on
// with the text on a multiple of 32, `shift` bytes after the block's start, and the block's
// address in the 8 bytes before the text. The memory is the test's; the heap only records.
class HostString {
 public:
  // A capacity other than 0 must be at least 15 and have room for the text, because the copies
  // below do not check it. The shift counts only for an aligned block and must run from 8, the
  // room for the stored address, to kAlignedTextMaxShift.
  explicit HostString(std::string_view text, uint64_t capacity = 0, uintptr_t shift = 8) {
    object.size = text.size();
    // Or-ing with 15 raises the size to the next number one below a multiple of 16: 16 characters
    // give 31, 44 give 47 and 4204 give 4207.
    object.capacity = capacity != 0 ? capacity : (text.size() <= 15 ? 15 : text.size() | 15);
    if (object.capacity == kInlineCapacity) {
      std::memcpy(object.text.inline_text, text.data(), text.size());
      object.text.inline_text[text.size()] = '\0';
      return;
    }
    const uint64_t blockBytes = object.capacity + 1;
    const bool aligned = blockBytes >= kAlignedBlockBytes;
    // The spare bytes serve the aligned form: the front margin keeps text_at - shift inside the
    // storage at the largest shift, and the rest takes up the at most 31 bytes that rounding up to
    // a multiple of 32 adds.
    storage_ = std::make_unique<char[]>(blockBytes + 2 * kAlignedTextMaxShift);
    char* text_at = storage_.get();
    if (aligned) {
      const uintptr_t first = reinterpret_cast<uintptr_t>(storage_.get()) + kAlignedTextMaxShift;
      text_at = reinterpret_cast<char*>((first + kAlignedTextAlignment - 1) &
                                        ~(kAlignedTextAlignment - 1));
      block = text_at - shift;
      const uintptr_t stored = reinterpret_cast<uintptr_t>(block);
      // The address is copied as bytes into the slot that ends where the text begins. The argument
      // has to find the block there, as the object itself holds only the text's address.
      std::memcpy(text_at - sizeof stored, &stored, sizeof stored);
    } else {
      block = text_at;
    }
    std::memcpy(text_at, text.data(), text.size());
    text_at[text.size()] = '\0';
    object.text.heap_text = text_at;
  }

  // Marks the object and every byte of its storage readable.
  void MarkReadable(MarkedMemory& memory) const {
    memory.Mark(&object, sizeof object);
    // The length is worked out from the object's capacity, so this must run before a test spoils
    // that field; afterwards it would no longer match the storage.
    if (storage_) memory.Mark(storage_.get(), object.capacity + 1 + 2 * kAlignedTextMaxShift);
  }

  GearboxStdString object{};
  void* block = nullptr;  // what its owner must free: null for a text in place

 private:
  std::unique_ptr<char[]> storage_;
};

std::string Repeat(char c, size_t count) { return std::string(count, c); }

TEST(StdStringArgument, ReadsEachFormAndFreesTheBlockItsOwnerMustFree) {
  // Two rows sit on either side of the aligned form: capacity 4094 makes a block of 4095 bytes,
  // whose address is the text's own, while 4095 characters keep capacity 4095 (4095 | 15) and so
  // make a block of 4096 bytes.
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
      HostString host(c.text, c.capacity, c.shift);
      MarkedMemory memory;
      host.MarkReadable(memory);
      RecordingHeap heap;
      if (held && host.block != nullptr) heap.held.insert(host.block);
      {
        // The inner scope ends the argument's life before the freed blocks are compared: its
        // destructor is what frees, and inside the scope the list must still be empty.
        const StdStringArgument argument(&host.object, memory, heap);
        EXPECT_EQ(argument.Fault(), StdStringFault::kNone) << argument.Describe();
        EXPECT_EQ(argument.Text(), c.text);
        EXPECT_EQ(argument.Block(), host.block);
        // A block counts as left only when there is one and the heap does not hold it; a text in
        // place leaves nothing, whatever the heap answers.
        EXPECT_EQ(argument.BlockLeft(), c.ownsBlock && !held);
        EXPECT_TRUE(heap.freed.empty()) << "freed while the argument is still in use";
      }
      // Checks the fixture rather than the argument: the case states by hand whether a block
      // exists, so a HostString that chose the wrong form fails here.
      ASSERT_EQ(host.block != nullptr, c.ownsBlock);
      const std::vector<void*> expected =
          held && c.ownsBlock ? std::vector<void*>{host.block} : std::vector<void*>{};
      EXPECT_EQ(heap.freed, expected);
    }
  }
}

// The bytes of a libstdc++ std::string, the layout of a host built by MinGW's g++: the
// text's address, the size, then the text in place (up to 15 characters) or the capacity.
struct LibstdcxxString {
  char* text;
  uint64_t size;
  // This union covers bytes 16 to 31, where Microsoft's layout keeps the size and then the
  // capacity, so the two libstdc++ cases below have these bytes read as those two numbers.
  union {
    char inline_text[16];
    uint64_t capacity;
  } rest;
};
// The cases copy one layout over the other with a single memcpy, which needs both to have the same
// size.
static_assert(sizeof(LibstdcxxString) == sizeof(GearboxStdString));

TEST(StdStringArgument, RefusesWhatIsNotASoundStringAndFreesNothing) {
  // 44 characters, so capacity 47 and a plain heap block of 48 bytes.
  const std::string longText = Repeat('x', 40) + ".exe";
  // 4204 characters, so capacity 4207 and a block of 4208 bytes, which takes the aligned form.
  const std::string alignedText = Repeat('y', 4200) + ".exe";
  const struct {
    const char* name;
    std::string text;  // of the sound string each case starts from
    // Runs after the sound string is built and marked readable, and damages one thing, so that the
    // expected fault has a single cause where possible.
    std::function<void(HostString&, MarkedMemory&)> spoil;
    StdStringFault fault;
    std::string described;
  } kCases[] = {
      {"an unreadable object", "game.exe", [](HostString&, MarkedMemory&) {},
       StdStringFault::kObjectUnreadable, "its 32 bytes cannot be read"},
      {"capacity 0", "game.exe", [](HostString& h, MarkedMemory&) { h.object.capacity = 0; },
       StdStringFault::kCapacityBelowInline, "its capacity 0 is below 15"},
      {"capacity 14", "game.exe", [](HostString& h, MarkedMemory&) { h.object.capacity = 14; },
       StdStringFault::kCapacityBelowInline, "its capacity 14 is below 15"},
      {"size 16 in place", "game.exe", [](HostString& h, MarkedMemory&) { h.object.size = 16; },
       StdStringFault::kSizeAboveCapacity, "its size 16 is above its capacity 15"},
      {"size above a heap capacity", longText,
       [](HostString& h, MarkedMemory&) { h.object.size = h.object.capacity + 1; },
       StdStringFault::kSizeAboveCapacity, "its size 48 is above its capacity 47"},
      {"capacity above max_size()", longText,
       [](HostString& h, MarkedMemory&) { h.object.capacity = uint64_t{1} << 63; },
       StdStringFault::kCapacityAboveLargest,
       "its capacity 9223372036854775808 is above the largest a string can have"},
      {"a null heap text", longText,
       [](HostString& h, MarkedMemory&) { h.object.text.heap_text = nullptr; },
       StdStringFault::kNullText,
       "its capacity 47 puts its text on the heap, but the text's address is null"},
      {"an unreadable heap text", longText,
       [](HostString& h, MarkedMemory& m) {
         // Dropping the earlier marks and marking the object alone leaves the fields readable but
         // not the text they point to.
         m = MarkedMemory();
         m.Mark(&h.object, sizeof h.object);
       },
       StdStringFault::kTextUnreadable, "its text of 44 characters cannot be read"},
      {"no terminator in place", "game.exe",
       [](HostString& h, MarkedMemory&) { h.object.text.inline_text[8] = '!'; },
       StdStringFault::kNotTerminated, "its text has no terminator after its 8 characters"},
      {"no terminator on the heap", longText,
       [](HostString& h, MarkedMemory&) { h.object.size = 43; }, StdStringFault::kNotTerminated,
       "its text has no terminator after its 43 characters"},
      {"an aligned text off a multiple of 32", alignedText,
       [](HostString& h, MarkedMemory&) { h.object.text.heap_text += 8; },
       StdStringFault::kAlignedTextMisaligned,
       "its capacity 4207 asks for a text aligned to 32 bytes, and it is not"},
      {"a block 7 bytes before its aligned text", alignedText,
       [](HostString& h, MarkedMemory&) {
         // Seven bytes are too few: the stored address needs 8 bytes between the block's start and
         // the text.
         const uintptr_t block = reinterpret_cast<uintptr_t>(h.object.text.heap_text) - 7;
         std::memcpy(h.object.text.heap_text - 8, &block, sizeof block);
       },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"a block 40 bytes before its aligned text", alignedText,
       [](HostString& h, MarkedMemory&) {
         // The farthest a text can lie from its block is 39 bytes, 8 for the stored address and up
         // to 31 for alignment, so 40 is the first distance refused.
         const uintptr_t block = reinterpret_cast<uintptr_t>(h.object.text.heap_text) - 40;
         std::memcpy(h.object.text.heap_text - 8, &block, sizeof block);
       },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"a block after its aligned text", alignedText,
       [](HostString& h, MarkedMemory&) {
         // The distance of 16 would be accepted before the text; here only the direction is wrong.
         const uintptr_t block = reinterpret_cast<uintptr_t>(h.object.text.heap_text) + 16;
         std::memcpy(h.object.text.heap_text - 8, &block, sizeof block);
       },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"the 8 bytes before an aligned text unreadable", alignedText,
       [](HostString& h, MarkedMemory& m) {
         // The text and its terminator stay readable but the slot before them does not, so the
         // slot needs a readability check of its own before it is read.
         m = MarkedMemory();
         m.Mark(&h.object, sizeof h.object);
         m.Mark(h.object.text.heap_text, h.object.capacity + 1);
       },
       StdStringFault::kAlignedBlockUnknown,
       "its capacity 4207 asks for the address of its block before its text, and none is there"},
      {"libstdc++'s layout of a short text", "Spaceship.exe",
       [](HostString& h, MarkedMemory&) {
         LibstdcxxString other{};
         // libstdc++ points a short string at its own buffer, 16 bytes into the object, so the
         // copy below keeps a valid self-reference.
         other.text = reinterpret_cast<char*>(&h.object) + 16;
         other.size = 13;
         // The 14 bytes include the terminator. Read as Microsoft's fields, the first 8
         // characters, "Spaceshi", become the size and "p.exe" with three zero bytes the capacity,
         // which gives the two numbers expected below.
         std::memcpy(other.rest.inline_text, "Spaceship.exe", 14);
         std::memcpy(&h.object, &other, sizeof other);
       },
       StdStringFault::kSizeAboveCapacity,
       "its size 7595447650856562771 is above its capacity 435811593840"},
      {"libstdc++'s layout of a long text", longText,
       [&longText](HostString& h, MarkedMemory&) {
         LibstdcxxString other{};
         other.text = h.object.text.heap_text;
         other.size = longText.size();
         // This fills only the first half of the union. The other half stays zero from the
         // initialisation and lands on Microsoft's capacity, hence the capacity 0 in the message,
         // while 44 lands on the size.
         other.rest.capacity = longText.size();
         std::memcpy(&h.object, &other, sizeof other);
       },
       StdStringFault::kCapacityBelowInline, "its capacity 0 is below 15"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    HostString host(c.text);
    MarkedMemory memory;
    if (c.fault != StdStringFault::kObjectUnreadable) host.MarkReadable(memory);
    c.spoil(host, memory);
    RecordingHeap heap;
    // The heap would accept the block, so an empty freed list proves that the refusal itself
    // prevents the free.
    if (host.block != nullptr) heap.held.insert(host.block);
    {
      const StdStringArgument argument(&host.object, memory, heap);
      EXPECT_EQ(argument.Fault(), c.fault);
      EXPECT_EQ(argument.Describe(), c.described);
      EXPECT_EQ(argument.Text(), "");
      EXPECT_EQ(argument.Block(), nullptr);
    }
    EXPECT_TRUE(heap.freed.empty());
  }

  // Nothing is marked readable here, yet the fault is the null object and not an unreadable one:
  // null is told apart first.
  RecordingHeap heap;
  const StdStringArgument null(nullptr, MarkedMemory(), heap);
  EXPECT_EQ(null.Fault(), StdStringFault::kNullObject);
  EXPECT_EQ(null.Describe(), "its address is null");
}

TEST(RunWithStdStringArguments, RunsTheSessionWithBothTextsAndDestroysBothOnEveryPath) {
  // The name has 34 characters and a plain block, the switch 5000 and an aligned one (capacity
  // 5007), so the cases cover both ways of finding the block to free.
  const std::string longName = Repeat('g', 30) + ".exe";
  const std::string longSwitch = Repeat('1', 5000);
  const std::string notAString =
      "AutoPnPTuning: process_name_arg is not a std::string as Microsoft's x64 C++ library lays "
      "it out: its capacity 3 is below 15\n";
  const std::string switchNotAString =
      "AutoPnPTuning: csv_switch is not a std::string as Microsoft's x64 C++ library lays it "
      "out: its address is null\n";
  const std::string leftName =
      "AutoPnPTuning: the text of process_name_arg (34 characters) is not in a block of "
      "ucrtbase.dll's heap, so it stays allocated: a host that does not link the C runtime "
      "dynamically passes texts of at most 15 characters\n";
  const std::string leftSwitch =
      "AutoPnPTuning: the text of csv_switch (5000 characters) is not in a block of "
      "ucrtbase.dll's heap, so it stays allocated: a host that does not link the C runtime "
      "dynamically passes texts of at most 15 characters\n";
  const struct {
    const char* name;
    std::string processName;
    std::string csvSwitch;
    bool heapHolds;   // the blocks of both
    bool spoilName;   // capacity 3
    bool nullSwitch;  // no object at all
    // Passed through as the result when both arguments are sound. The refused cases set it to 0
    // and still expect -1, which shows that the session's value plays no part there.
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
    HostString name(c.processName);
    HostString csv(c.csvSwitch);
    MarkedMemory memory;
    name.MarkReadable(memory);
    csv.MarkReadable(memory);
    // Follows MarkReadable, which needs the true capacity.
    if (c.spoilName) name.object.capacity = 3;
    RecordingHeap heap;
    // A text in place adds null to the set, so the heap would accept a free of null; the
    // comparison of freed blocks at the end still catches one.
    if (c.heapHolds) heap.held = {name.block, csv.block};
    std::vector<std::pair<std::string, std::string>> calls;
    const auto run = [&](std::string n, std::string s) {
      calls.emplace_back(std::move(n), std::move(s));
      return c.session;
    };
    CapturedConsole console;
    EXPECT_EQ(RunWithStdStringArguments(&name.object, c.nullSwitch ? nullptr : &csv.object, memory,
                                        heap, run),
              c.result);
    EXPECT_EQ(console.Out(), c.out);
    EXPECT_EQ(console.Err(), c.err);
    if (c.sessionRuns) {
      // Stops the test before calls[0] is read from an empty vector, and catches a session run
      // twice.
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].first, c.processName);
      EXPECT_EQ(calls[0].second, c.csvSwitch);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    std::vector<void*> expected;
    // Each argument is judged alone: a refused name keeps its block, but the sound switch beside
    // it is still destroyed and its block freed.
    if (c.heapHolds && !c.spoilName && name.block != nullptr) expected.push_back(name.block);
    if (c.heapHolds && !c.nullSwitch && csv.block != nullptr) expected.push_back(csv.block);
    std::vector<void*> freed = heap.freed;
    // Sorting leaves the order of destruction open, while a block freed twice still makes the
    // lists differ.
    std::sort(freed.begin(), freed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(freed, expected);
  }
}

}  // namespace
}  // namespace gearbox
