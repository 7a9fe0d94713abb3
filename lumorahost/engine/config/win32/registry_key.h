// The 32-bit settings read from registry keys.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "os/win32/unique_handle.h"

namespace config::win32 {

// The effects key under HKEY_LOCAL_MACHINE, and the keys above it, nearest first.
inline constexpr char kEffectsKeyPath[] = "SOFTWARE\\Norvane\\Display\\DMFT";
inline constexpr const char* kEffectsKeyParents[] = {"SOFTWARE\\Norvane\\Display",
                                                     "SOFTWARE\\Norvane", "SOFTWARE"};

// The value `name` of `key` read into a 4-byte variable: a REG_DWORD or a 4-byte
// REG_BINARY; nullopt when it is missing, cannot be read, or has another type or size.
std::optional<uint32_t> QueryRegistryWord(HKEY key, const char* name);

}  // namespace config::win32
