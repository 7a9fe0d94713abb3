// Puts the nexacore.dll stand-in where gearbox looks for it (the system folder's
// Norvane\NEXA) with the platform at its defaults, and takes both away again.
#pragma once

#include <string>

namespace nexa_standin {

class InstalledStandin {
 public:
  // install = false: the platform state is reset but no library is put in place.
  explicit InstalledStandin(bool install = true);
  ~InstalledStandin();
  InstalledStandin(const InstalledStandin&) = delete;
  InstalledStandin& operator=(const InstalledStandin&) = delete;

  bool ok() const { return ok_; }
  // The full path gearbox loads the library from.
  static std::string LibraryPath();
  static std::string LibraryFolder();

 private:
  bool ok_ = false;
};

}  // namespace nexa_standin
