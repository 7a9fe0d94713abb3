// AutoPnPTuning's arguments: std::string objects of Microsoft's layout (GearboxStdString),
// each passed as the address of the caller's temporary and owned by the callee. Each is
// checked before anything it points at is read, and destroyed as its owner must destroy it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "gearbox.h"

namespace gearbox {

// Copies of the process's memory that fail cleanly: a pointer that came from the host is
// never followed, only read through this, so a range that cannot be read, or one whose
// protection the host changes meanwhile, gives a refusal instead of a crash.
class MemoryReader {
 public:
  virtual ~MemoryReader() = default;
  // Copies `bytes` bytes from `address` into `into`; false when any of them cannot be read
  // (`into` is then undefined).
  virtual bool Copy(const void* address, void* into, size_t bytes) const = 0;
};

// The heaps that gearbox can free the host's long texts on: the C runtime's that Microsoft's
// allocator takes them from. A block none holds is left allocated: never freed on a heap it
// does not belong to.
class HostHeap {
 public:
  virtual ~HostHeap() = default;
  // The size of `block` as its heap gives it (HeapSize) when it is a block in use on one of
  // the heaps; nothing when none holds it.
  virtual std::optional<uint64_t> BlockSize(const void* block) const = 0;
  // Only a block one of them holds.
  virtual void Free(void* block) = 0;
};

// What Microsoft's std::string (release build) holds to, and what its allocator does.
inline constexpr uint64_t kInlineCapacity = 15;
inline constexpr uint64_t kLargestCapacity = INT64_MAX;  // its max_size()
// A text of this many bytes or more (its terminator counted) is over-allocated: its block
// has kAlignedTextMaxShift bytes more, and the text starts at the next multiple of 32 that
// leaves room for the block's address in the 8 bytes before it.
inline constexpr uint64_t kAlignedBlockBytes = 4096;
inline constexpr uintptr_t kAlignedTextAlignment = 32;
inline constexpr uintptr_t kAlignedTextMinShift = 8;
inline constexpr uintptr_t kAlignedTextMaxShift = 8 + kAlignedTextAlignment - 1;

// The size of the block Microsoft's allocator makes for a text of `capacity` characters.
constexpr uint64_t MicrosoftBlockBytes(uint64_t capacity) {
  return capacity + 1 < kAlignedBlockBytes ? capacity + 1 : capacity + 1 + kAlignedTextMaxShift;
}

// Why an object is not a sound string; the first check that failed.
enum class StdStringFault {
  kNone,
  kNullObject,             // the address of the object is null
  kObjectUnreadable,       // its 32 bytes cannot be read
  kCapacityBelowInline,    // capacity below 15
  kSizeAboveCapacity,      // size above capacity
  kCapacityAboveLargest,   // capacity above max_size()
  kNullText,               // a heap text's pointer is null
  kTextUnreadable,         // the text and its terminator cannot be read
  kNotTerminated,          // no terminator after size characters
  kAlignedTextMisaligned,  // a text of an aligned block is not on a multiple of 32
  kAlignedBlockUnknown,    // the address before an aligned text is not that of its block
  kBlockSizeMismatch,      // a heap holds the block, but not of the size the capacity asks
};

// One argument: its object and text copied when constructed, destroyed with this object.
// A long text is trusted only when its block is one a heap holds of exactly the size
// Microsoft's allocator makes for the capacity (a string of another layout, whose bytes
// only happen to pass the layout checks, has a block of another size); such a block is
// freed. A sound string whose block no heap holds keeps it. An unsound one is never freed,
// since nothing it says about its memory can be trusted.
class StdStringArgument {
 public:
  StdStringArgument(GearboxStdString* object, const MemoryReader& memory, HostHeap& heap) noexcept;
  ~StdStringArgument();
  StdStringArgument(const StdStringArgument&) = delete;
  StdStringArgument& operator=(const StdStringArgument&) = delete;

  StdStringFault Fault() const { return fault_; }
  // A copy of the text of a sound string (empty for an unsound one).
  std::string_view Text() const { return text_; }
  // The heap block a sound string owns: null for a text in place.
  void* Block() const { return block_; }
  // A block the heap does not hold, which stays allocated.
  bool BlockLeft() const { return block_ != nullptr && !freeable_; }
  // Why the string is not sound, with its size and capacity where they matter.
  std::string Describe() const;

 private:
  StdStringFault Read(GearboxStdString* object, const MemoryReader& memory) noexcept;
  StdStringFault FindAlignedBlock(const char* text, const MemoryReader& memory) noexcept;
  StdStringFault CheckBlock() noexcept;
  StdStringFault CopyHeapText(const char* text, const MemoryReader& memory) noexcept;

  HostHeap& heap_;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  std::optional<uint64_t> blockSize_;  // as the heap holding the block gives it
  std::string text_;
  void* block_ = nullptr;
  bool freeable_ = false;
  StdStringFault fault_ = StdStringFault::kNone;
};

// AutoPnPTuning's arguments taken over: when both are sound strings, runs `session` with
// copies of their texts and returns its result; otherwise prints a line on standard output
// for each that is not and returns -1. A sound string whose block stays allocated, no heap
// holding it, is said on standard error. An exception on the way (no memory for
// the copies) is reported as "AutoPnPTuning: ..." and gives -1. Both arguments are
// destroyed before it returns, whatever the path.
int32_t RunWithStdStringArguments(
    GearboxStdString* processName, GearboxStdString* csvSwitch, const MemoryReader& memory,
    HostHeap& heap, const std::function<int32_t(std::string, std::string)>& session) noexcept;

}  // namespace gearbox
