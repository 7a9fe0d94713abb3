// A quiet renderer's faults and call log.
#include "quiet_bookkeeping.h"

namespace koexp_standin {

// Both arguments are held by reference, so they must outlive this object.
QuietBookkeeping::QuietBookkeeping(InjectedFaults& source, CallLog& destination)
    : faults_(source), destination_(destination) {}

// Nothing leaves the library: a count that cannot be written is lost.
QuietBookkeeping::~QuietBookkeeping() {
  // A destructor is noexcept by default, so an exception let out here would end the process.
  try {
    calls_.AddTo(destination_);
  } catch (...) {
  }
}

uint32_t QuietBookkeeping::KeptFaults::Value(std::string_view name) {
  // The mark is kept apart from the value, so a fault of 0 also counts as read and the source is
  // not asked again.
  if (read_.Number(name) == 0) {
    kept_.SetNumber(name, source_.Value(name));
    // Marked only after the value is stored: if the source throws, the next call asks it again.
    read_.SetNumber(name, 1);
  }
  return kept_.Number(name);
}

std::string QuietBookkeeping::KeptFaults::Text(std::string_view name) {
  if (read_.Text(name).empty()) {
    kept_.SetText(name, source_.Text(name));
    read_.SetText(name, kRead);
  }
  return kept_.Text(name);
}

void QuietBookkeeping::KeptFaults::SetValue(std::string_view name, uint32_t value) {
  kept_.SetNumber(name, value);
  // Without the mark, the next Value would overwrite this with the source's fault.
  read_.SetNumber(name, 1);
}

void QuietBookkeeping::KeptFaults::SetText(std::string_view name, std::string_view text) {
  kept_.SetText(name, text);
  read_.SetText(name, kRead);
}

// The next reads take the source's faults again.
void QuietBookkeeping::KeptFaults::Reset() {
  kept_.Clear();
  read_.Clear();
}

uint32_t QuietBookkeeping::KeptCalls::Value(std::string_view name) {
  const uint32_t count = counts_.Number(name);
  // A name both counted and set reads as its count.
  return count != 0 ? count : recorded_.Number(name);
}

void QuietBookkeeping::KeptCalls::Reset() {
  counts_.Clear();
  recorded_.Clear();
}

void QuietBookkeeping::KeptCalls::AddTo(CallLog& destination) {
  counts_.ForEach(
      [&](std::string_view name, uint32_t count) {
        // Added, not replaced: 5 there and 3 counted here give 8.
        destination.SetValue(name, destination.Value(name) + count);
      },
      [](std::string_view, std::string_view) {});
  // Recorded values replace the destination's, and come last, so they win over a count of the same
  // name.
  recorded_.ForEach(
      [&](std::string_view name, uint32_t value) { destination.SetValue(name, value); },
      [&](std::string_view name, std::string_view text) { destination.SetText(name, text); });
}

}  // namespace koexp_standin
