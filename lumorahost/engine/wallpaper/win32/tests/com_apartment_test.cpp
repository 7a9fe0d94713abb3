// The codec reader on threads in each COM state: none, the multithreaded apartment, and
// a single-threaded apartment that the reader cannot join and must use as it is; and the
// thread's own COM state left as it was.
#include <windows.h>
#include <gtest/gtest.h>
#include <objbase.h>

#include <string>
#include <thread>

#include "engine/wallpaper/wallpaper_reader.h"

namespace wallpaper {
namespace {

const std::string kPicture = std::string(LUMORA_WALLPAPER_FIXTURES) + "\\rgb8.png";

struct ThreadCase {
  const char* name;
  bool initialise;
  DWORD model;
};

TEST(ReadWallpaperImageCom, ReadsOnAThreadInAnyApartmentAndLeavesItAsItWas) {
  for (const ThreadCase& c :
       {ThreadCase{"no COM", false, 0}, ThreadCase{"multithreaded", true, COINIT_MULTITHREADED},
        ThreadCase{"single-threaded", true, COINIT_APARTMENTTHREADED}}) {
    bool read = false;
    HRESULT afterwards = E_FAIL;
    std::thread([&] {
      const bool initialised = c.initialise && SUCCEEDED(::CoInitializeEx(nullptr, c.model));
      read = ReadWallpaperImage(kPicture.c_str()).has_value() &&
             ReadWallpaperImage(kPicture.c_str()).has_value();
      // The thread's apartment is what it was: the same model can be joined once more
      // (S_FALSE), or, with none before, a fresh join succeeds (S_OK).
      afterwards =
          ::CoInitializeEx(nullptr, c.initialise ? c.model : DWORD{COINIT_APARTMENTTHREADED});
      if (SUCCEEDED(afterwards)) ::CoUninitialize();
      if (initialised) ::CoUninitialize();
    }).join();
    EXPECT_TRUE(read) << c.name;
    EXPECT_EQ(afterwards, c.initialise ? S_FALSE : S_OK) << c.name;
  }
}

}  // namespace
}  // namespace wallpaper
