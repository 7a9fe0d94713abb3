// For tests: a value under HKEY_LOCAL_MACHINE written as a program of the product would
// find it.
#pragma once

#include <cstdint>

namespace wine_testing {

// Creates `key` when missing and sets its REG_DWORD `name`; false when either fails.
bool SetMachineDword(const char* key, const char* name, uint32_t value);

}  // namespace wine_testing
