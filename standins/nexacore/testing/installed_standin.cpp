// Installs and removes the nexacore.dll stand-in in the system folder of this prefix.
#include "installed_standin.h"

#include <windows.h>

#include "registry_store.h"

namespace nexa_standin {
namespace {

// Sets up the library file and clean registry state for the lifetime of one object: the
// constructor clears what an earlier run left before copying, and the destructor undoes both.
std::string SystemFolder() {
  char folder[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder, length);
}

}  // namespace

std::string InstalledStandin::LibraryFolder() { return SystemFolder() + "\\Norvane\\NEXA"; }

std::string InstalledStandin::LibraryPath() { return LibraryFolder() + "\\nexacore.dll"; }

InstalledStandin::InstalledStandin(bool install) {
  RegistryStore::Reset();
  ::DeleteFileA(LibraryPath().c_str());
  if (!install) {
    ok_ = true;
    return;
  }
  ::CreateDirectoryA((SystemFolder() + "\\Norvane").c_str(), nullptr);
  ::CreateDirectoryA(LibraryFolder().c_str(), nullptr);
  // Only the copy decides the result, since creating a folder that already exists fails without
  // harm.
  ok_ = ::CopyFileA(NEXACORE_STANDIN_PATH, LibraryPath().c_str(), FALSE) != FALSE;
}

// RemoveDirectoryA takes only empty folders, so the file and the inner folder go first.
InstalledStandin::~InstalledStandin() {
  ::DeleteFileA(LibraryPath().c_str());
  ::RemoveDirectoryA(LibraryFolder().c_str());
  ::RemoveDirectoryA((SystemFolder() + "\\Norvane").c_str());
  RegistryStore::Reset();
}

}  // namespace nexa_standin
