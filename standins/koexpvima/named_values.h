// Numbers and texts by name under one lock: the in-process store of the faults and of the
// call log, and a quiet renderer's own (quiet_bookkeeping.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace koexp_standin {

class NamedValues {
 public:
  // 0 or "" when absent.
  uint32_t Number(std::string_view name);
  std::string Text(std::string_view name);
  // The call log is written on every call, frames included: a name is made a key once,
  // and a text rewritten in place, so that a frame allocates nothing here.
  void SetNumber(std::string_view name, uint32_t value);
  void SetText(std::string_view name, std::string_view text);
  void Increment(std::string_view name);
  void Clear();
  // Every number and every text, in the order of their names.
  void ForEach(const std::function<void(std::string_view, uint32_t)>& number,
               const std::function<void(std::string_view, std::string_view)>& text);

 private:
  std::mutex mutex_;
  std::map<std::string, uint32_t, std::less<>> numbers_;
  std::map<std::string, std::string, std::less<>> texts_;
};

}  // namespace koexp_standin
