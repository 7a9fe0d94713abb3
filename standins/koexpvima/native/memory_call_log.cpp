// The in-process form of the call log, shared by the library and the tests of this process.
#include "call_log.h"
#include "named_values.h"

namespace koexp_standin {
namespace {

class MemoryCallLog final : public CallLog {
 public:
  uint32_t Value(std::string_view name) override { return values_.Number(name); }
  std::string Text(std::string_view name) override { return values_.Text(name); }
  void SetValue(std::string_view name, uint32_t value) override { values_.SetNumber(name, value); }
  void SetText(std::string_view name, std::string_view text) override {
    values_.SetText(name, text);
  }
  void Count(std::string_view name) override { values_.Increment(name); }
  void Reset() override { values_.Clear(); }

 private:
  NamedValues values_;
};

}  // namespace

CallLog& ProcessCallLog() {
  static MemoryCallLog log;
  return log;
}

}  // namespace koexp_standin
