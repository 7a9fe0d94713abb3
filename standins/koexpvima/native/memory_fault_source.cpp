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
  void SetCallValue(std::string_view name, uint32_t value) override {
    std::lock_guard lock(mutex_);
    calls_.numbers.insert_or_assign(std::string(name), value);
  }
  void SetCallText(std::string_view name, std::string_view text) override {
    std::lock_guard lock(mutex_);
    calls_.texts.insert_or_assign(std::string(name), std::string(text));
  }
  void CountCall(std::string_view name) override {
    std::lock_guard lock(mutex_);
    ++calls_.numbers[std::string(name)];
  }

  void Reset() override {
    std::lock_guard lock(mutex_);
    faults_ = {};
    calls_ = {};
  }

 private:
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
