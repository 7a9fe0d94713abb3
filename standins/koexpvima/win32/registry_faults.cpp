// The registry form of the injected faults, HKLM\SOFTWARE\KoExpVimaStandin\Faults, seen
// alike by every process that loads the library and by the tests.
#include "injected_faults.h"
#include "win32/registry_values.h"

namespace koexp_standin {
namespace {

class RegistryFaults final : public InjectedFaults {
 public:
  uint32_t Value(std::string_view name) override { return values_.Number(name); }
  std::string Text(std::string_view name) override { return values_.Text(name); }
  void SetValue(std::string_view name, uint32_t value) override { values_.SetNumber(name, value); }
  void SetText(std::string_view name, std::string_view text) override {
    values_.SetText(name, text);
  }
  void Reset() override { values_.Delete(); }

 private:
  const RegistryValues values_{"Faults"};
};

}  // namespace

InjectedFaults& ProcessFaults() {
  static RegistryFaults faults;
  return faults;
}

}  // namespace koexp_standin
