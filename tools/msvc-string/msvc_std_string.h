// std::string as Microsoft's C++ library lays it out on x64 (release build), for host
// programs not built by Microsoft's compiler that call a function taking std::string by
// value as Microsoft's compiler passes it: the caller builds each argument in a temporary
// and passes its address, and the callee owns the argument and destroys it. Declared here,
// apart from any library that takes such arguments, so that a layout mistake on either side
// shows in the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace msvc_string {

struct StdStringRecord {
  union {
    char inline_text[16];  // capacity 15: the text and its terminator
    char* heap_text;       // a larger capacity: the text and its terminator in a heap block
  } text;
  uint64_t size;      // characters, without the terminator
  uint64_t capacity;  // characters the text can hold, without the terminator
};
static_assert(sizeof(StdStringRecord) == 32);
static_assert(offsetof(StdStringRecord, text) == 0);
static_assert(offsetof(StdStringRecord, size) == 16);
static_assert(offsetof(StdStringRecord, capacity) == 24);

// The C runtime's heap, from which Microsoft's operator new takes a long text's block.
class RuntimeHeap {
 public:
  virtual ~RuntimeHeap() = default;
  // Null when there is no block.
  virtual void* Allocate(size_t bytes) = 0;
  virtual void Release(void* block) = 0;
};

// One argument, built as Microsoft's library builds a new string of `text`: in place up to
// 15 characters (capacity 15); else capacity = size | 15 in a block of capacity + 1 bytes,
// which from 4096 bytes on is over-allocated by 39 bytes, the text placed on the next
// multiple of 32 that leaves 8 bytes before it, and those 8 bytes holding the block's
// address. Until it is passed, the block is this object's and is released with it.
class StdStringArgument {
 public:
  StdStringArgument(std::string_view text, RuntimeHeap& heap);
  ~StdStringArgument();
  StdStringArgument(const StdStringArgument&) = delete;
  StdStringArgument& operator=(const StdStringArgument&) = delete;

  // False when the heap had no block for the text.
  bool ok() const { return ok_; }
  // The object to pass: from here on the callee owns it and frees its block.
  StdStringRecord* Pass();
  // The block the text lives in (its start, for an over-allocated one); null in place.
  void* Block() const { return block_; }

 private:
  RuntimeHeap& heap_;
  StdStringRecord record_{};
  void* block_ = nullptr;
  bool ok_ = true;
};

}  // namespace msvc_string
