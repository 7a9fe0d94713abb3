// The in-process form of the faults and the call log: maps under one lock, shared by the
// library and the tests of this process.
#include <functional>
#include <map>
#include <mutex>

#include "fault_source.h"

namespace koexp_standin {
namespace {

class MemoryFaultSource final : public FaultSource {
 public:
  uint32_t FaultValue(std::string_view name) override { return Number(faults_, name); }
  std::string FaultText(std::string_view name) override { return Text(faults_, name); }
  void SetFaultValue(std::string_view name, uint32_t value) override {
    std::lock_guard lock(mutex_);
    faults_.numbers.insert_or_assign(std::string(name), value);
  }
  void SetFaultText(std::string_view name, std::string_view text) override {
    std::lock_guard lock(mutex_);
    faults_.texts.insert_or_assign(std::string(name), std::string(text));
  }

  uint32_t CallValue(std::string_view name) override { return Number(calls_, name); }
  std::string CallText(std::string_view name) override { return Text(calls_, name); }
  // The call log is written on every call, frames included: a name is made a key once,
  // and a text rewritten in place, so that a frame allocates nothing here.
  void SetCallValue(std::string_view name, uint32_t value) override {
    std::lock_guard lock(mutex_);
    Entry(calls_.numbers, name) = value;
  }
  void SetCallText(std::string_view name, std::string_view text) override {
    std::lock_guard lock(mutex_);
    Entry(calls_.texts, name).assign(text);
  }
  void CountCall(std::string_view name) override {
    std::lock_guard lock(mutex_);
    ++Entry(calls_.numbers, name);
  }

  void Reset() override {
    std::lock_guard lock(mutex_);
    faults_ = {};
    calls_ = {};
  }

 private:
  template <typename Map>
  static typename Map::mapped_type& Entry(Map& map, std::string_view name) {
    const auto found = map.find(name);
    if (found != map.end()) return found->second;
    return map.emplace(std::string(name), typename Map::mapped_type{}).first->second;
  }

  struct Values {
    std::map<std::string, uint32_t, std::less<>> numbers;
    std::map<std::string, std::string, std::less<>> texts;
  };

  uint32_t Number(const Values& values, std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto found = values.numbers.find(name);
    return found == values.numbers.end() ? 0 : found->second;
  }
  std::string Text(const Values& values, std::string_view name) {
    std::lock_guard lock(mutex_);
    const auto found = values.texts.find(name);
    return found == values.texts.end() ? std::string() : found->second;
  }

  std::mutex mutex_;
  Values faults_;
  Values calls_;
};

}  // namespace

FaultSource& ProcessFaultSource() {
  static MemoryFaultSource source;
  return source;
}

}  // namespace koexp_standin
