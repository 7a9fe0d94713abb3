// The registry form of the call log, HKLM\SOFTWARE\KoExpVimaStandin\Calls, seen alike by
// every process that loads the library and by the tests.
#include <mutex>

#include "call_log.h"
#include "win32/registry_values.h"

namespace koexp_standin {
namespace {

class RegistryCallLog final : public CallLog {
 public:
  uint32_t Value(std::string_view name) override { return values_.Number(name); }
  std::string Text(std::string_view name) override { return values_.Text(name); }
  void SetValue(std::string_view name, uint32_t value) override { values_.SetNumber(name, value); }
  void SetText(std::string_view name, std::string_view text) override {
    values_.SetText(name, text);
  }
  // One count at a time within this process; processes counting the same name at the same
  // moment may lose a count.
  void Count(std::string_view name) override {
    std::lock_guard lock(counting_);
    values_.SetNumber(name, values_.Number(name) + 1);
  }
  void Reset() override { values_.Delete(); }

 private:
  const RegistryValues values_{"Calls"};
  std::mutex counting_;
};

}  // namespace

CallLog& ProcessCallLog() {
  static RegistryCallLog log;
  return log;
}

}  // namespace koexp_standin
