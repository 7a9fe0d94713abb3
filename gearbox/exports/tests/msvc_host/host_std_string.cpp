// The host's std::string: the capacity, the block and its aligned form as Microsoft's
// library and allocator choose them.
#include "host_std_string.h"

namespace {

// The constructor chooses between text in place, a plain block and an over-allocated one, and
// capacity alone records the choice. Block() works it out again from there, so the destructor
// frees the address the heap gave, not the text's.
constexpr uint64_t kAlignedBlockBytes = 4096;
constexpr uintptr_t kAlignment = 32;
constexpr uintptr_t kAlignedExtraBytes = sizeof(void*) + kAlignment - 1;

void CopyText(char* to, const char* from, size_t length) {
  for (size_t i = 0; i < length; ++i) to[i] = from[i];
  to[length] = '\0';
}

}  // namespace

HostString::HostString(const char* from, size_t length) : size(length), capacity(kInlineCapacity) {
  if (length <= kInlineCapacity) {
    CopyText(text.inline_text, from, length);
    return;
  }
  // A length of 29 gives capacity 31 and a block of 32 bytes.
  const uint64_t wanted = length | kInlineCapacity;
  const size_t blockBytes = wanted + 1;
  const bool aligned = blockBytes >= kAlignedBlockBytes;
  char* block =
      static_cast<char*>(AllocateBlock(aligned ? blockBytes + kAlignedExtraBytes : blockBytes));
  if (block == nullptr) {
    // Also makes Block() return null, so the destructor frees nothing.
    capacity = 0;
    return;
  }
  char* at = block;
  if (aligned) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    // A start of 0x1018 plus 39, rounded down to 32, gives 0x1020: just the 8 bytes the stored
    // start needs.
    at = reinterpret_cast<char*>((start + kAlignedExtraBytes) & ~(kAlignment - 1));
    reinterpret_cast<uintptr_t*>(at)[-1] = start;
  }
  CopyText(at, from, length);
  text.heap_text = at;
  capacity = wanted;
}

HostString::HostString(HostString&& other)
    : text(other.text), size(other.size), capacity(other.capacity) {
  other.text.inline_text[0] = '\0';
  other.size = 0;
  // Without this reset both destructors would free the same block.
  other.capacity = kInlineCapacity;
}

HostString::~HostString() {
  if (void* block = Block()) ReleaseBlock(block);
}

void* HostString::Block() const {
  if (capacity <= kInlineCapacity) return nullptr;
  if (capacity + 1 < kAlignedBlockBytes) return text.heap_text;
  return reinterpret_cast<void*>(reinterpret_cast<const uintptr_t*>(text.heap_text)[-1]);
}
