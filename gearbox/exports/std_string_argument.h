// AutoPnPTuning's arguments: std::string objects of Microsoft's layout (GearboxStdString),
// each passed as the address of the caller's temporary and owned by the callee. Each is
// checked before anything it points at is read, and destroyed as its owner must destroy it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "gearbox.h"

namespace gearbox {

// Whether a range of the process's memory can be read: asked before a pointer that came
// from the host is followed.
class MemoryProbe {
 public:
  virtual ~MemoryProbe() = default;
  virtual bool IsReadable(const void* address, size_t bytes) const = 0;
};

// The C runtime's heap that gearbox can free the host's long texts on. A block it does not
// hold (the runtime is not loaded, or the host allocated from a heap of its own) is left
// allocated: never freed on a heap it does not belong to.
class HostHeap {
 public:
  virtual ~HostHeap() = default;
  // Whether `block` is a block in use on this heap.
  virtual bool Holds(const void* block) const = 0;
  // Only a block it holds.
  virtual void Free(void* block) = 0;
};

// What Microsoft's std::string (release build) holds to, and what its allocator does.
inline constexpr uint64_t kInlineCapacity = 15;
inline constexpr uint64_t kLargestCapacity = INT64_MAX;  // its max_size()
// A block of this many bytes or more is over-allocated: the text starts at the next
// multiple of 32 that leaves room for the block's address in the 8 bytes before it.
inline constexpr uint64_t kAlignedBlockBytes = 4096;
inline constexpr uintptr_t kAlignedTextAlignment = 32;
inline constexpr uintptr_t kAlignedTextMinShift = 8;
inline constexpr uintptr_t kAlignedTextMaxShift = 8 + kAlignedTextAlignment - 1;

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
};

// One argument: read when constructed, destroyed with this object. A sound string's block
// is freed when the heap holds it; an unsound one is never freed, since nothing it says
// about its memory can be trusted.
class StdStringArgument {
 public:
  StdStringArgument(GearboxStdString* object, const MemoryProbe& memory, HostHeap& heap) noexcept;
  ~StdStringArgument();
  StdStringArgument(const StdStringArgument&) = delete;
  StdStringArgument& operator=(const StdStringArgument&) = delete;

  StdStringFault Fault() const { return fault_; }
  // The text of a sound string (empty for an unsound one).
  std::string_view Text() const { return text_; }
  // The heap block a sound string owns: null for a text in place.
  void* Block() const { return block_; }
  // A block the heap does not hold, which stays allocated.
  bool BlockLeft() const { return block_ != nullptr && !freeable_; }
  // Why the string is not sound, with its size and capacity where they matter.
  std::string Describe() const;

 private:
  StdStringFault Read(GearboxStdString* object, const MemoryProbe& memory) noexcept;
  StdStringFault FindAlignedBlock(const char* text, const MemoryProbe& memory) noexcept;

  HostHeap& heap_;
  uint64_t size_ = 0;
  uint64_t capacity_ = 0;
  std::string_view text_;
  void* block_ = nullptr;
  bool freeable_ = false;
  StdStringFault fault_ = StdStringFault::kNone;
};

// AutoPnPTuning's arguments taken over: when both are sound strings, runs `session` with
// copies of their texts and returns its result; otherwise prints a line on standard output
// for each that is not and returns -1. A sound string whose block stays allocated, the heap
// not holding it, is said on standard error. An exception on the way (no memory for
// the copies) is reported as "AutoPnPTuning: ..." and gives -1. Both arguments are
// destroyed before it returns, whatever the path.
int32_t RunWithStdStringArguments(
    GearboxStdString* processName, GearboxStdString* csvSwitch, const MemoryProbe& memory,
    HostHeap& heap, const std::function<int32_t(std::string, std::string)>& session) noexcept;

}  // namespace gearbox
