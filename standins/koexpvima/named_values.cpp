// The in-process store of named numbers and texts.
#include "named_values.h"

namespace koexp_standin {
namespace {

// Keeps numbers and texts in two separate maps behind one mutex, so one name can hold both. Reads
// answer 0 or an empty text for an absent name without adding it, while writes go through Entry,
// which adds it.
template <typename Map>
typename Map::mapped_type& Entry(Map& map, std::string_view name) {
  // Searched by the view first, so a string is built only for a new name.
  const auto found = map.find(name);
  if (found != map.end()) return found->second;
  return map.emplace(std::string(name), typename Map::mapped_type{}).first->second;
}

}  // namespace

uint32_t NamedValues::Number(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto found = numbers_.find(name);
  return found == numbers_.end() ? 0 : found->second;
}

std::string NamedValues::Text(std::string_view name) {
  std::lock_guard lock(mutex_);
  const auto found = texts_.find(name);
  return found == texts_.end() ? std::string() : found->second;
}

void NamedValues::SetNumber(std::string_view name, uint32_t value) {
  std::lock_guard lock(mutex_);
  Entry(numbers_, name) = value;
}

void NamedValues::SetText(std::string_view name, std::string_view text) {
  std::lock_guard lock(mutex_);
  Entry(texts_, name).assign(text);
}

void NamedValues::Increment(std::string_view name) {
  std::lock_guard lock(mutex_);
  // An absent name is added as 0, so its first increment leaves 1.
  ++Entry(numbers_, name);
}

void NamedValues::ForEach(const std::function<void(std::string_view, uint32_t)>& number,
                          const std::function<void(std::string_view, std::string_view)>& text) {
  // The callbacks run under the lock and must not call back into this object.
  std::lock_guard lock(mutex_);
  for (const auto& [name, value] : numbers_) number(name, value);
  for (const auto& [name, value] : texts_) text(name, value);
}

void NamedValues::Clear() {
  std::lock_guard lock(mutex_);
  numbers_.clear();
  texts_.clear();
}

}  // namespace koexp_standin
