// The stand-in's faults and call counts in the registry, shared by every process that loads
// the library and by the tests: HKLM\SOFTWARE\FramewatchStandin with the subkeys Faults
// and Calls.
#pragma once

#include <cstdint>
#include <string>

namespace framewatch_standin {

inline constexpr char kRegistryRoot[] = "SOFTWARE\\FramewatchStandin";

namespace registry {

// Faults\<name>: a DWORD (0 when absent) or a string ("" when absent).
uint32_t FaultValue(const std::string& name);
std::string FaultText(const std::string& name);
void SetFaultValue(const std::string& name, uint32_t value);
void SetFaultText(const std::string& name, const std::string& text);

// Calls\<name>: a DWORD, 0 when absent.
uint32_t CallValue(const std::string& name);
void SetCallValue(const std::string& name, uint32_t value);
void CountCall(const std::string& name);

// Forgets every fault and count.
void Reset();

}  // namespace registry
}  // namespace framewatch_standin
