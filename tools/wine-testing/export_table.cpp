// Reading a module's export table.
#include "export_table.h"

#include <cstdint>

namespace wine_testing {

// Walks the headers of a module mapped at its handle's address, from DOS header to NT headers to
// export directory, and copies each exported name into a set. The table's addresses are offsets
// from the module's base, and the headers are read in their 64-bit layout. Functions exported by
// ordinal alone do not appear.
std::set<std::string> ExportedNames(HMODULE module) {
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::set<std::string> names;
  // Without an export table the address is 0; going on would read the DOS header as an export
  // directory.
  if (directory.VirtualAddress == 0) return names;
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + directory.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.insert(reinterpret_cast<const char*>(base + nameRvas[i]));
  }
  return names;
}

}  // namespace wine_testing
