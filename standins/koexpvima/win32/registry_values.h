// The values of one subkey of HKLM\SOFTWARE\KoExpVimaStandin, read and written on every
// call: the registry store of the faults and of the call log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace koexp_standin {

class RegistryValues {
 public:
  // `subkey` names a key under HKLM\SOFTWARE\KoExpVimaStandin.
  explicit RegistryValues(std::string_view subkey);

  // A REG_DWORD (0 when absent) or a REG_SZ ("" when absent).
  uint32_t Number(std::string_view name) const;
  std::string Text(std::string_view name) const;
  // Creates the subkey when missing.
  void SetNumber(std::string_view name, uint32_t value) const;
  void SetText(std::string_view name, std::string_view text) const;
  // Deletes the subkey with everything under it, and HKLM\SOFTWARE\KoExpVimaStandin once
  // no subkey is left under it.
  void Delete() const;

 private:
  std::string key_;
};

}  // namespace koexp_standin
