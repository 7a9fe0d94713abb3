// Resets and sets the stand-in's faults through the fault source of this build.
#include "koexp_standin_faults.h"

#include "fault_names.h"
#include "fault_source.h"

namespace koexp_standin {

StandinFaults::StandinFaults() { ProcessFaultSource().Reset(); }

StandinFaults::~StandinFaults() { ProcessFaultSource().Reset(); }

void StandinFaults::SetStatus(const std::string& operation, int32_t status) {
  ProcessFaultSource().SetFaultValue(operation, static_cast<uint32_t>(status));
}

void StandinFaults::SetFrameDelayMs(uint32_t delayMs) {
  ProcessFaultSource().SetFaultValue(names::kFrameDelayMs, delayMs);
}

void StandinFaults::SetDevices(const std::vector<Device>& devices) {
  std::string list;
  for (const Device& device : devices) {
    if (!list.empty()) list += ';';
    list += std::to_string(device.type) + ':' + device.name;
  }
  ProcessFaultSource().SetFaultValue(names::kNoDevice, devices.empty() ? 1 : 0);
  ProcessFaultSource().SetFaultText(names::kDevices, list);
}

void StandinFaults::SetEndlessDevices(bool endless) {
  ProcessFaultSource().SetFaultValue(names::kEndlessDevices, endless ? 1 : 0);
}

uint32_t StandinFaults::Calls(const std::string& name) const {
  return ProcessFaultSource().CallValue(name);
}

std::string StandinFaults::CallText(const std::string& name) const {
  return ProcessFaultSource().CallText(name);
}

}  // namespace koexp_standin
