// Reading and destroying a std::string of Microsoft's layout that a host passed by value.
// A host built for another layout, or a stray pointer, must give a refusal, not a crash:
// every field is checked against what Microsoft's library holds to before the next one is
// trusted, a long text's block against what Microsoft's allocator makes, and the host's
// memory is only ever copied through a read that fails cleanly.
#include "exports/std_string_argument.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "messages/exception_report.h"
#include "messages/print_message.h"

namespace gearbox {
namespace {

// A text is copied in pieces of at most this many bytes, so that a size no heap vouched for
// costs no more memory than the host's readable memory holds.
constexpr uint64_t kTextPieceBytes = 65536;

}  // namespace

StdStringArgument::StdStringArgument(GearboxStdString* object, const MemoryReader& memory,
                                     HostHeap& heap) noexcept
    : heap_(heap) {
  fault_ = Read(object, memory);
  if (fault_ != StdStringFault::kNone) {
    text_.clear();
    block_ = nullptr;
    freeable_ = false;
  }
}

StdStringArgument::~StdStringArgument() {
  if (freeable_) heap_.Free(block_);
}

StdStringFault StdStringArgument::Read(GearboxStdString* object,
                                       const MemoryReader& memory) noexcept {
  if (object == nullptr) return StdStringFault::kNullObject;
  GearboxStdString copy;
  if (!memory.Copy(object, &copy, sizeof copy)) return StdStringFault::kObjectUnreadable;
  size_ = copy.size;
  capacity_ = copy.capacity;
  if (capacity_ < kInlineCapacity) return StdStringFault::kCapacityBelowInline;
  if (size_ > capacity_) return StdStringFault::kSizeAboveCapacity;
  if (capacity_ > kLargestCapacity) return StdStringFault::kCapacityAboveLargest;

  if (capacity_ == kInlineCapacity) {
    const char* text = copy.text.inline_text;
    if (text[size_] != '\0') return StdStringFault::kNotTerminated;
    text_.assign(text, size_);  // at most 15 characters: held in place, nothing allocated
    return StdStringFault::kNone;
  }

  char* text = copy.text.heap_text;
  if (text == nullptr) return StdStringFault::kNullText;
  if (capacity_ + 1 < kAlignedBlockBytes) {
    block_ = text;
  } else if (const StdStringFault fault = FindAlignedBlock(text, memory);
             fault != StdStringFault::kNone) {
    return fault;
  }
  if (const StdStringFault fault = CheckBlock(); fault != StdStringFault::kNone) return fault;
  return CopyHeapText(text, memory);
}

// A block a heap holds must be of the size Microsoft's allocator makes for the capacity: the
// bytes of another layout that pass every check above (libstdc++'s, whose capacity sits where
// Microsoft's size does and whose last 8 bytes are left over; a checked-iterator build's,
// whose first 8 bytes point at a block of its own) have a block of another size. A block
// no heap holds is not freed, so its size need not be known.
StdStringFault StdStringArgument::CheckBlock() noexcept {
  blockSize_ = heap_.BlockSize(block_);
  if (blockSize_ && *blockSize_ != MicrosoftBlockBytes(capacity_)) {
    return StdStringFault::kBlockSizeMismatch;
  }
  freeable_ = blockSize_.has_value();
  return StdStringFault::kNone;
}

StdStringFault StdStringArgument::CopyHeapText(const char* text,
                                               const MemoryReader& memory) noexcept {
  try {
    std::string copy;
    const uint64_t bytes = size_ + 1;  // at most max_size() + 1: no overflow
    for (uint64_t done = 0; done < bytes;) {
      const uint64_t piece = std::min(kTextPieceBytes, bytes - done);
      copy.resize(done + piece);
      if (!memory.Copy(text + done, copy.data() + done, piece)) {
        return StdStringFault::kTextUnreadable;
      }
      done += piece;
    }
    if (copy.back() != '\0') return StdStringFault::kNotTerminated;
    copy.pop_back();
    text_ = std::move(copy);
    return StdStringFault::kNone;
  } catch (const std::exception&) {
    return StdStringFault::kTextUnreadable;  // no memory for the copy
  }
}

// Where Microsoft's allocator put the address of the block it over-allocated: in the 8
// bytes before the text, which it aligned at most 39 bytes after the block's start.
StdStringFault StdStringArgument::FindAlignedBlock(const char* text,
                                                   const MemoryReader& memory) noexcept {
  const uintptr_t textAddress = reinterpret_cast<uintptr_t>(text);
  if (textAddress % kAlignedTextAlignment != 0) return StdStringFault::kAlignedTextMisaligned;
  uintptr_t blockAddress = 0;
  if (!memory.Copy(text - sizeof blockAddress, &blockAddress, sizeof blockAddress)) {
    return StdStringFault::kAlignedBlockUnknown;
  }
  if (blockAddress > textAddress || textAddress - blockAddress < kAlignedTextMinShift ||
      textAddress - blockAddress > kAlignedTextMaxShift) {
    return StdStringFault::kAlignedBlockUnknown;
  }
  block_ = reinterpret_cast<void*>(blockAddress);
  return StdStringFault::kNone;
}

std::string StdStringArgument::Describe() const {
  const std::string size = std::to_string(size_);
  const std::string capacity = std::to_string(capacity_);
  switch (fault_) {
    case StdStringFault::kNone:
      return "a sound string of " + size + " characters";
    case StdStringFault::kNullObject:
      return "its address is null";
    case StdStringFault::kObjectUnreadable:
      return "its 32 bytes cannot be read";
    case StdStringFault::kCapacityBelowInline:
      return "its capacity " + capacity + " is below 15";
    case StdStringFault::kSizeAboveCapacity:
      return "its size " + size + " is above its capacity " + capacity;
    case StdStringFault::kCapacityAboveLargest:
      return "its capacity " + capacity + " is above the largest a string can have";
    case StdStringFault::kNullText:
      return "its capacity " + capacity +
             " puts its text on the heap, but the text's address is null";
    case StdStringFault::kTextUnreadable:
      return "its text of " + size + " characters cannot be read";
    case StdStringFault::kNotTerminated:
      return "its text has no terminator after its " + size + " characters";
    case StdStringFault::kAlignedTextMisaligned:
      return "its capacity " + capacity + " asks for a text aligned to 32 bytes, and it is not";
    case StdStringFault::kAlignedBlockUnknown:
      return "its capacity " + capacity +
             " asks for the address of its block before its text, and none is there";
    case StdStringFault::kBlockSizeMismatch:
      return "its capacity " + capacity + " asks for a block of " +
             std::to_string(MicrosoftBlockBytes(capacity_)) + " bytes, and its heap block has " +
             std::to_string(blockSize_.value_or(0));
  }
  return "its fault is unknown";
}

namespace {

struct NamedArgument {
  const char* name;
  const StdStringArgument& argument;
};

}  // namespace

int32_t RunWithStdStringArguments(
    GearboxStdString* processName, GearboxStdString* csvSwitch, const MemoryReader& memory,
    HostHeap& heap, const std::function<int32_t(std::string, std::string)>& session) noexcept {
  const StdStringArgument name(processName, memory, heap);
  const StdStringArgument csv(csvSwitch, memory, heap);
  try {
    bool sound = true;
    for (const NamedArgument& argument :
         {NamedArgument{"process_name_arg", name}, NamedArgument{"csv_switch", csv}}) {
      if (argument.argument.Fault() != StdStringFault::kNone) {
        PrintMessage(std::string("AutoPnPTuning: ") + argument.name +
                     " is not a std::string as Microsoft's x64 C++ library lays it out: " +
                     argument.argument.Describe() + "\n");
        sound = false;
      } else if (argument.argument.BlockLeft()) {
        std::cerr << "AutoPnPTuning: the text of " << argument.name << " ("
                  << argument.argument.Text().size()
                  << " characters) is in no block of the C runtime's heap (ucrtbase.dll's or "
                     "the process heap), so it stays allocated: a host whose runtime keeps a heap "
                     "of its own passes texts of at most 15 characters\n"
                  << std::flush;
      }
    }
    if (!sound) return -1;
    return session(std::string(name.Text()), std::string(csv.Text()));
  } catch (...) {
    ReportCaughtException(std::cout, "AutoPnPTuning");
    return -1;
  }
}

}  // namespace gearbox
