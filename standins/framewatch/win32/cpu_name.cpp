// Reads the processor name from the hardware description in the registry.
#include "cpu_name.h"

#include <windows.h>

#include <vector>

namespace framewatch_standin {

// Asks the registry for the size of the name first and then reads it into a buffer of that size. A
// failure of either call, or a name made up only of blanks, gives the fallback text. For blanks
// alone, find_first_not_of returns npos and the erase empties the string.
std::string CpuName() {
  constexpr char kKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
  constexpr char kValue[] = "ProcessorNameString";
  const std::string unknown = "Unknown processor";
  DWORD size = 0;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kKey, kValue, RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return unknown;
  }
  std::vector<char> text(size + 1);
  size = static_cast<DWORD>(text.size());
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kKey, kValue, RRF_RT_REG_SZ, nullptr, text.data(),
                     &size) != ERROR_SUCCESS) {
    return unknown;
  }
  std::string name(text.data());
  name.erase(0, name.find_first_not_of(' '));
  return name.empty() ? unknown : name;
}

}  // namespace framewatch_standin
