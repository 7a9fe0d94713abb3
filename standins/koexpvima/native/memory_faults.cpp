// The in-process form of the injected faults, shared by the library and the tests of this
// process.
#include "injected_faults.h"
#include "named_values.h"

namespace koexp_standin {
namespace {

class MemoryFaults final : public InjectedFaults {
 public:
  uint32_t Value(std::string_view name) override { return values_.Number(name); }
  std::string Text(std::string_view name) override { return values_.Text(name); }
  void SetValue(std::string_view name, uint32_t value) override { values_.SetNumber(name, value); }
  void SetText(std::string_view name, std::string_view text) override {
    values_.SetText(name, text);
  }
  void Reset() override { values_.Clear(); }

 private:
  NamedValues values_;
};

}  // namespace

InjectedFaults& ProcessFaults() {
  static MemoryFaults faults;
  return faults;
}

}  // namespace koexp_standin
