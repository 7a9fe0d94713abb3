// std::string of Microsoft's layout as the hosts build it: where the text goes, the
// capacity, the block and its aligned form, and who releases the block.
#include "msvc_std_string.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace msvc_string {
namespace {

// Blocks from the C library, each size asked, each block given and each block released
// recorded.
class RecordingHeap final : public RuntimeHeap {
 public:
  // The size is recorded before the refusal is decided, so a refused request still shows in
  // `asked` but leaves nothing in `given`.
  void* Allocate(size_t bytes) override {
    asked.push_back(bytes);
    if (refuse) return nullptr;
    void* block = std::malloc(bytes);
    // Without the fill, a fresh block that happened to hold zeros would let the terminator check
    // pass though no terminator was written.
    std::memset(block, 0x5A, bytes);  // what a fresh block holds is not for the reader
    given.push_back(block);
    return block;
  }
  void Release(void* block) override {
    released.push_back(block);
    std::free(block);
  }

  bool refuse = false;
  std::vector<size_t> asked;
  std::vector<void*> given;
  std::vector<void*> released;
};

TEST(MsvcStringArgument, BuildsEachFormAsMicrosoftsLibraryDoes) {
  // The capacity is the length with its low four bits set, and the block is one byte more for the
  // terminator: 16 gives 31 and 32. From 4096 bytes on, 39 more are asked for to align the text,
  // so 4080 gives 4095 and 4096 + 39, while 4079 stays at 4080.
  const struct {
    size_t length;
    uint64_t capacity;
    size_t blockBytes;  // 0: in place
    bool aligned;
  } kCases[] = {
      {0, 15, 0, false},
      {15, 15, 0, false},
      {16, 31, 32, false},
      {31, 31, 32, false},
      {32, 47, 48, false},
      {4094, 4095, 4096 + 39, true},
      {4080, 4095, 4096 + 39, true},
      {4079, 4079, 4080, false},
      {10000, 10015, 10016 + 39, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    std::string text(c.length, 'n');
    // A last character unlike the rest exposes a text cut short or shifted by one; `back()` on an
    // empty string would be undefined.
    if (c.length > 0) text.back() = 'z';
    RecordingHeap heap;
    StdStringArgument argument(text, heap);
    ASSERT_TRUE(argument.ok());
    EXPECT_EQ(argument.Block(), heap.given.empty() ? nullptr : heap.given[0]);
    StdStringRecord* record = argument.Pass();
    EXPECT_EQ(record->size, c.length);
    EXPECT_EQ(record->capacity, c.capacity);
    const char* stored = record->capacity == 15 ? record->text.inline_text : record->text.heap_text;
    EXPECT_EQ(std::string(stored, c.length), text);
    EXPECT_EQ(stored[c.length], '\0');
    if (c.blockBytes == 0) {
      EXPECT_TRUE(heap.asked.empty());
      continue;
    }
    ASSERT_EQ(heap.asked, std::vector<size_t>{c.blockBytes});
    const uintptr_t textAt = reinterpret_cast<uintptr_t>(record->text.heap_text);
    if (c.aligned) {
      EXPECT_EQ(textAt % 32, 0u);
      uintptr_t blockAt = 0;
      // In the aligned form the eight bytes before the text hold the address of the block itself,
      // which is what has to be freed.
      std::memcpy(&blockAt, record->text.heap_text - 8, sizeof blockAt);
      EXPECT_EQ(reinterpret_cast<void*>(blockAt), heap.given[0]);
      EXPECT_GE(textAt - blockAt, 8u);
      // 39 is 8 bytes for that address plus up to 31 to reach a multiple of 32.
      EXPECT_LE(textAt - blockAt, 39u);
    } else {
      EXPECT_EQ(record->text.heap_text, heap.given[0]);
    }
    // Freed as the callee would, by the block's start, and past `heap`, so that `released` stays
    // empty for the next check.
    std::free(heap.given[0]);
    EXPECT_TRUE(heap.released.empty()) << "a passed argument is the callee's to destroy";
  }
}

TEST(MsvcStringArgument, ReleasesTheBlockOfAnArgumentNeverPassed) {
  RecordingHeap heap;
  void* block = nullptr;
  {
    // 5000 characters take the aligned form, so the release has to name the block and not the text
    // inside it.
    const StdStringArgument argument(std::string(5000, 'k'), heap);
    block = argument.Block();
  }
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(heap.released, std::vector<void*>{block});

  RecordingHeap refusing;
  refusing.refuse = true;
  const StdStringArgument refused(std::string(20, 'k'), refusing);
  EXPECT_FALSE(refused.ok());
  // Eight characters fit in place, so a heap that refuses does not matter.
  const StdStringArgument inPlace("game.exe", refusing);
  EXPECT_TRUE(inPlace.ok());
}

}  // namespace
}  // namespace msvc_string
