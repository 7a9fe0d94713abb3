// The faults injected into the stand-in: read again by every operation, so a test (or, in
// the registry form, another process) changes them at any time. The Windows build keeps
// them in HKLM\SOFTWARE\KoExpVimaStandin\Faults; the native build in this process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koexp_standin {

class InjectedFaults {
 public:
  InjectedFaults() = default;
  InjectedFaults(const InjectedFaults&) = delete;
  InjectedFaults& operator=(const InjectedFaults&) = delete;

  // Faults\<name>: a number (0 when absent) or a text ("" when absent).
  virtual uint32_t Value(std::string_view name) = 0;
  virtual std::string Text(std::string_view name) = 0;
  virtual void SetValue(std::string_view name, uint32_t value) = 0;
  virtual void SetText(std::string_view name, std::string_view text) = 0;
  // Forgets every fault.
  virtual void Reset() = 0;

 protected:
  ~InjectedFaults() = default;
};

// The faults of this build: the registry on Windows, this process's own elsewhere.
InjectedFaults& ProcessFaults();

}  // namespace koexp_standin
