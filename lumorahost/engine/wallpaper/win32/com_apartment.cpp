// Joining and leaving a COM apartment.
#include "engine/wallpaper/win32/com_apartment.h"

#include <windows.h>
#include <objbase.h>

namespace wallpaper::win32 {

ComApartment::ComApartment() {
  const HRESULT result = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // S_FALSE: already in this apartment; the join still counts and is undone.
  joined_ = SUCCEEDED(result);
  usable_ = joined_ || result == RPC_E_CHANGED_MODE;
}

ComApartment::~ComApartment() {
  if (joined_) ::CoUninitialize();
}

}  // namespace wallpaper::win32
