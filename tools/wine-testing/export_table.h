// For tests: the names a loaded module exports.
#pragma once

#include <windows.h>

#include <set>
#include <string>

namespace wine_testing {

// The names in the export table of `module`, mapped as an image (LoadLibrary, or
// LoadLibraryEx with DONT_RESOLVE_DLL_REFERENCES for a program).
std::set<std::string> ExportedNames(HMODULE module);

}  // namespace wine_testing
