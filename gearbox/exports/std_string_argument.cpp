// Reading and destroying a std::string of Microsoft's layout that a host passed by value.
// A host built for another layout, or a stray pointer, must give a refusal, not a crash:
// every field is checked against what Microsoft's library holds to before the next one is
// trusted, and memory is probed before it is read.
#include "exports/std_string_argument.h"

#include <cstring>
#include <iostream>

#include "messages/exception_report.h"
#include "messages/print_message.h"

namespace gearbox {

// RunWithStdStringArguments builds one of these objects for each host string, and construction
// does all the checking: Read validates the fields and the text, and hands over to
// FindAlignedBlock when the capacity implies an over-allocated block. The outcome is a fault, or a
// view into the host's memory plus the block to free. The session receives copies only if both
// strings are sound. The destructors run after it, so the heap must outlive these objects.
StdStringArgument::StdStringArgument(GearboxStdString* object, const MemoryProbe& memory,
                                     HostHeap& heap) noexcept
    : heap_(heap) {
  fault_ = Read(object, memory);
  // FindAlignedBlock can fail after text_ is set, so the view is cleared here to keep an unsound
  // string's text from showing.
  if (fault_ != StdStringFault::kNone) {
    text_ = {};
    block_ = nullptr;
  }
  // Asked once and remembered, so BlockLeft and the destructor act on the same answer.
  freeable_ = block_ != nullptr && heap_.Holds(block_);
}

StdStringArgument::~StdStringArgument() {
  if (freeable_) heap_.Free(block_);
}

StdStringFault StdStringArgument::Read(GearboxStdString* object,
                                       const MemoryProbe& memory) noexcept {
  if (object == nullptr) return StdStringFault::kNullObject;
  if (!memory.IsReadable(object, sizeof(GearboxStdString))) {
    return StdStringFault::kObjectUnreadable;
  }
  // Stored before they are checked, so that Describe can quote the offending numbers.
  size_ = object->size;
  capacity_ = object->capacity;
  // Together these three checks bound both values by INT64_MAX, so the additions of 1 further down
  // cannot overflow.
  if (capacity_ < kInlineCapacity) return StdStringFault::kCapacityBelowInline;
  if (size_ > capacity_) return StdStringFault::kSizeAboveCapacity;
  if (capacity_ > kLargestCapacity) return StdStringFault::kCapacityAboveLargest;

  // A capacity of exactly 15 means the text lies inside the object, which has already been probed;
  // block_ stays null, as there is nothing to free.
  if (capacity_ == kInlineCapacity) {
    const char* text = object->text.inline_text;
    if (text[size_] != '\0') return StdStringFault::kNotTerminated;
    text_ = std::string_view(text, size_);
    return StdStringFault::kNone;
  }

  char* text = object->text.heap_text;
  if (text == nullptr) return StdStringFault::kNullText;
  // One byte more than the size, to cover the terminator read next; unused capacity is not probed.
  if (!memory.IsReadable(text, size_ + 1)) return StdStringFault::kTextUnreadable;
  if (text[size_] != '\0') return StdStringFault::kNotTerminated;
  text_ = std::string_view(text, size_);
  // The allocation includes the terminator: capacity 4094 makes 4095 bytes and the text starts its
  // block, while 4095 makes 4096 and the block's address must be looked up.
  if (capacity_ + 1 < kAlignedBlockBytes) {
    block_ = text;
    return StdStringFault::kNone;
  }
  return FindAlignedBlock(text, memory);
}

// Where Microsoft's allocator put the address of the block it over-allocated: in the 8
// bytes before the text, which it aligned at most 39 bytes after the block's start.
StdStringFault StdStringArgument::FindAlignedBlock(const char* text,
                                                   const MemoryProbe& memory) noexcept {
  const uintptr_t textAddress = reinterpret_cast<uintptr_t>(text);
  if (textAddress % kAlignedTextAlignment != 0) return StdStringFault::kAlignedTextMisaligned;
  const char* stored = text - sizeof(uintptr_t);
  // These bytes lie outside the range probed for the text and may fall on an earlier page, so they
  // need a probe of their own.
  if (!memory.IsReadable(stored, sizeof(uintptr_t))) return StdStringFault::kAlignedBlockUnknown;
  uintptr_t blockAddress = 0;
  std::memcpy(&blockAddress, stored, sizeof blockAddress);
  // The first comparison keeps the subtraction from wrapping. A block at 0x1010 puts its text at
  // 0x1020, a shift of 16, within the accepted 8 to 39.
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
  }
  // Reached only by a value outside the enumeration, since each named fault returns above.
  return "its fault is unknown";
}

namespace {

struct NamedArgument {
  const char* name;
  const StdStringArgument& argument;
};

}  // namespace

int32_t RunWithStdStringArguments(
    GearboxStdString* processName, GearboxStdString* csvSwitch, const MemoryProbe& memory,
    HostHeap& heap, const std::function<int32_t(std::string, std::string)>& session) noexcept {
  // Declared outside the try block, so both strings outlive the session and the catch handler, and
  // are destroyed on every return.
  const StdStringArgument name(processName, memory, heap);
  const StdStringArgument csv(csvSwitch, memory, heap);
  try {
    bool sound = true;
    // Both arguments are examined before the decision, so a host that got both wrong sees a line
    // for each.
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
                  << " characters) is not in a block of ucrtbase.dll's heap, so it stays "
                     "allocated: a host that does not link the C runtime dynamically passes texts "
                     "of at most 15 characters\n"
                  << std::flush;
      }
    }
    if (!sound) return -1;
    // The copies belong to the session and do not depend on the host's blocks; running out of
    // memory while making them ends in the handler below.
    return session(std::string(name.Text()), std::string(csv.Text()));
  } catch (...) {
    ReportCaughtException(std::cout, "AutoPnPTuning");
    return -1;
  }
}

}  // namespace gearbox
