// For tests: the FramewatchAPI.dll stand-in's faults and call counts, reset for the life of
// one object, with setters for what a test injects.
#pragma once

#include <cstdint>
#include <string>

namespace framewatch_standin {

class StandinFaults {
 public:
  StandinFaults();
  ~StandinFaults();
  StandinFaults(const StandinFaults&) = delete;
  StandinFaults& operator=(const StandinFaults&) = delete;

  // `operation` (an export's name, such as "fwGetGPUData") returns `status` and does
  // nothing else.
  void SetStatus(const std::string& operation, uint32_t status);
  // `operation` raises the exception of `kind` (see injected_exception.h); `message` is
  // the text of a runtime_error or custom one. The kind "" raises nothing again.
  void SetThrow(const std::string& operation, const std::string& kind,
                const std::string& message = "");
  // Every process reports this many swap chains (1 to 8; 0 restores what it reports itself).
  void SetSwapChainCount(uint32_t count);
  // Calls\<name>: an export's call count, or one of the recorded arguments.
  uint32_t Calls(const std::string& name) const;
};

}  // namespace framewatch_standin
