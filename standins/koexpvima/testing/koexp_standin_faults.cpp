// Resets and sets the stand-in's faults, and reads its call log, through the stores of
// this build.
#include "koexp_standin_faults.h"

#include "call_log.h"
#include "fault_names.h"
#include "injected_faults.h"

namespace koexp_standin {

namespace {

// Runs when the object is built and again when it is destroyed, so a test neither starts with
// faults an earlier one left nor leaves its own behind.
void ForgetAll() {
  ProcessFaults().Reset();
  ProcessCallLog().Reset();
}

}  // namespace

StandinFaults::StandinFaults() { ForgetAll(); }

StandinFaults::~StandinFaults() { ForgetAll(); }

void StandinFaults::SetStatus(const std::string& operation, int32_t status) {
  // The store holds unsigned values, so a negative status goes in as its two's complement: -6 is
  // kept as 0xFFFFFFFA.
  ProcessFaults().SetValue(operation, static_cast<uint32_t>(status));
}

void StandinFaults::SetFrameDelayMs(uint32_t delayMs) {
  ProcessFaults().SetValue(names::kFrameDelayMs, delayMs);
}

void StandinFaults::SetDevices(const std::vector<Device>& devices) {
  std::string list;
  for (const Device& device : devices) {
    // Entries are parted by ';' with none at the ends: types 1 and 0 named A and B give "1:A;0:B".
    if (!list.empty()) list += ';';
    list += std::to_string(device.type) + ':' + device.name;
  }
  // An empty list is told by this flag, not by the empty text. A list with entries clears the
  // flag, which also ends an earlier SetNoDevice(true).
  ProcessFaults().SetValue(names::kNoDevice, devices.empty() ? 1 : 0);
  ProcessFaults().SetText(names::kDevices, list);
}

void StandinFaults::SetEndlessDevices(bool endless) {
  ProcessFaults().SetValue(names::kEndlessDevices, endless ? 1 : 0);
}

void StandinFaults::SetNoDevice(bool absent) {
  ProcessFaults().SetValue(names::kNoDevice, absent ? 1 : 0);
}

void StandinFaults::ResetGpu() {
  InjectedFaults& faults = ProcessFaults();
  // A count rather than a flag, so a second reset still changes the stored value.
  faults.SetValue(names::kGpuResets, faults.Value(names::kGpuResets) + 1);
}

void StandinFaults::SetQuietRenderers(bool quiet) {
  ProcessFaults().SetValue(names::kQuietRenderers, quiet ? 1 : 0);
}

uint32_t StandinFaults::Calls(const std::string& name) const {
  return ProcessCallLog().Value(name);
}

std::string StandinFaults::CallText(const std::string& name) const {
  return ProcessCallLog().Text(name);
}

}  // namespace koexp_standin
