// Building a std::string of Microsoft's layout, its capacity and block chosen as Microsoft's
// library and allocator choose them for a new string.
#include "msvc_std_string.h"

#include <cstring>

namespace msvc_string {
namespace {

// Builds the string record in the constructor, either in place or in a heap block, and lets Pass
// hand that block to the callee. Until then the destructor releases it.
constexpr uint64_t kInlineCapacity = 15;
constexpr uint64_t kAlignedBlockBytes = 4096;
constexpr uintptr_t kAlignment = 32;
constexpr uintptr_t kAlignedExtraBytes = sizeof(void*) + kAlignment - 1;

}  // namespace

StdStringArgument::StdStringArgument(std::string_view text, RuntimeHeap& heap) : heap_(heap) {
  record_.size = text.size();
  if (text.size() <= kInlineCapacity) {
    record_.capacity = kInlineCapacity;
    std::memcpy(record_.text.inline_text, text.data(), text.size());
    record_.text.inline_text[text.size()] = '\0';
    return;
  }
  // 20 characters give capacity 31 and a block of 32 bytes; 4080 give 4095 and 4096, the first
  // aligned size.
  record_.capacity = text.size() | kInlineCapacity;
  const size_t blockBytes = record_.capacity + 1;
  const bool aligned = blockBytes >= kAlignedBlockBytes;
  block_ = heap_.Allocate(aligned ? blockBytes + kAlignedExtraBytes : blockBytes);
  if (block_ == nullptr) {
    // The record now has a size but a null text pointer, so ok() must be checked before Pass.
    ok_ = false;
    return;
  }
  char* heapText = static_cast<char*>(block_);
  if (aligned) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(block_);
    // A block at 0x1018 puts the text at 0x1020, leaving exactly the 8 bytes for the address.
    heapText = reinterpret_cast<char*>((start + kAlignedExtraBytes) & ~(kAlignment - 1));
    std::memcpy(heapText - sizeof start, &start, sizeof start);
  }
  std::memcpy(heapText, text.data(), text.size());
  heapText[text.size()] = '\0';
  record_.text.heap_text = heapText;
}

StdStringArgument::~StdStringArgument() {
  if (block_ != nullptr) heap_.Release(block_);
}

StdStringRecord* StdStringArgument::Pass() {
  // Forgetting the block keeps the destructor from freeing it a second time.
  block_ = nullptr;
  return &record_;
}

}  // namespace msvc_string
