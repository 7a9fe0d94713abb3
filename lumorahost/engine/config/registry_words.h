// The 32-bit settings the service reads from the registry, decoded without any OS call.
#pragma once

#include <cstdint>
#include <optional>

namespace config {

// Registry value types, numbered as the registry numbers them.
inline constexpr uint32_t kRegistryBinary = 3;
inline constexpr uint32_t kRegistryDword = 4;

// A value read into a 4-byte variable: a REG_DWORD or a REG_BINARY of exactly four bytes
// is a setting; any other type or size counts as missing.
std::optional<uint32_t> RegistryWord(uint32_t type, uint32_t size, uint32_t value);

// The debug word kelpie_Dbg: its low 16 bits are the frame dump interval, its high 16 bits
// a process priority class to apply (0: leave the priority alone).
struct DebugSettings {
  uint32_t dumpFrameInterval;
  uint32_t priorityClass;
};

DebugSettings DecodeDebugWord(uint32_t word);

}  // namespace config
