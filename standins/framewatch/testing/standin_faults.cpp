// Resets and sets the stand-in's registry key for one test.
#include "standin_faults.h"

#include "win32/standin_registry.h"

namespace framewatch_standin {

// Writes the registry values that the library reads during its calls, and resets them at both ends
// of the object's life so that no fault outlives its test.
StandinFaults::StandinFaults() { registry::Reset(); }

StandinFaults::~StandinFaults() { registry::Reset(); }

void StandinFaults::SetStatus(const std::string& operation, uint32_t status) {
  registry::SetFaultValue(operation, status);
}

void StandinFaults::SetThrow(const std::string& operation, const std::string& kind,
                             const std::string& message) {
  registry::SetFaultText(operation + "Throws", kind);
  // One message value serves all operations; an empty argument leaves the stored one as it is.
  if (!message.empty()) registry::SetFaultText("ThrowMessage", message);
}

void StandinFaults::SetSwapChainCount(uint32_t count) {
  registry::SetFaultValue("SwapChainCount", count);
}

uint32_t StandinFaults::Calls(const std::string& name) const { return registry::CallValue(name); }

}  // namespace framewatch_standin
