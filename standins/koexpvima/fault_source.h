// Where the stand-in reads its faults and writes its call log. Every operation reads the
// faults again, so a test (or, in the registry form, another process) changes them at any
// time. The Windows build keeps them in the registry under
// HKLM\SOFTWARE\KoExpVimaStandin\Faults and \Calls; the native build in this process.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koexp_standin {

class FaultSource {
 public:
  FaultSource() = default;
  FaultSource(const FaultSource&) = delete;
  FaultSource& operator=(const FaultSource&) = delete;

  // Faults\<name>: a number (0 when absent) or a text ("" when absent).
  virtual uint32_t FaultValue(std::string_view name) = 0;
  virtual std::string FaultText(std::string_view name) = 0;
  virtual void SetFaultValue(std::string_view name, uint32_t value) = 0;
  virtual void SetFaultText(std::string_view name, std::string_view text) = 0;

  // Calls\<name>: a number (0 when absent) or a text ("" when absent).
  virtual uint32_t CallValue(std::string_view name) = 0;
  virtual std::string CallText(std::string_view name) = 0;
  virtual void SetCallValue(std::string_view name, uint32_t value) = 0;
  virtual void SetCallText(std::string_view name, std::string_view text) = 0;
  // Adds one to Calls\<name>.
  virtual void CountCall(std::string_view name) = 0;

  // Forgets every fault and call.
  virtual void Reset() = 0;

 protected:
  ~FaultSource() = default;
};

// The source of this build: the registry on Windows, this process's own elsewhere.
FaultSource& ProcessFaultSource();

}  // namespace koexp_standin
