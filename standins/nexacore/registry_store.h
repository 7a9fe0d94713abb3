// The platform state kept in the registry, so every process that loads the library, and
// every test or tool, sees the same values: HKLM\SOFTWARE\NexaStandin with the subkeys
// State, Faults, Faults\CommandStatus, Faults\CommandDelayMs and Calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform_store.h"

namespace nexa_standin {

inline constexpr char kRegistryRoot[] = "SOFTWARE\\NexaStandin";

class RegistryStore final : public PlatformStore {
 public:
  uint32_t Value(const std::string& name, uint32_t fallback) override;
  void SetValue(const std::string& name, uint32_t value) override;
  void SetBytes(const std::string& name, const uint8_t* data, uint32_t size) override;
  uint32_t Fault(const std::string& name) override;
  uint32_t CommandFault(const std::string& commandText) override;
  uint32_t CommandDelayMs(const std::string& commandText) override;
  void Count(const std::string& call) override;

  // For tests and tools.
  std::vector<uint8_t> Bytes(const std::string& name);
  void SetFault(const std::string& name, uint32_t value);
  void SetCommandFault(const std::string& commandText, uint32_t status);
  uint32_t Calls(const std::string& call);
  // Forgets every value, fault and count: the platform is back at its defaults.
  static void Reset();
};

}  // namespace nexa_standin
