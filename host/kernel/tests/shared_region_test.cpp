// Named shared regions: zero fill, one block behind one name, lookup and size checks.
#include "kernel/shared_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kernel/system_error.h"

namespace kernel {
namespace {

// Checks that regions created or opened under one name share the same bytes, and that opening an
// unused name fails with an error and no data. Each test uses a name of its own and keeps the
// first region alive while the second handle is taken, so the sharing is seen between two live
// objects.
TEST(SharedRegion, CreateGivesZeroedBlockAndSecondCreateSharesIt) {
  const std::string name = "Local\\LumoraTest.region.shared";
  SharedRegion first = SharedRegion::Create(name, 4096);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first.AlreadyExisted());
  EXPECT_EQ(first.size(), 4096u);
  const auto* bytes = static_cast<const unsigned char*>(first.data());
  EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](unsigned char b) { return b == 0; }));

  // Six bytes: the five letters and the terminating NUL that EXPECT_STREQ needs.
  std::memcpy(first.data(), "frame", 6);
  SharedRegion second = SharedRegion::Create(name, 4096);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second.AlreadyExisted());
  EXPECT_STREQ(static_cast<const char*>(second.data()), "frame");
}

TEST(SharedRegion, OpenFailsWithoutARegion) {
  SharedRegion missing = SharedRegion::Open("Local\\LumoraTest.region.none", 16);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.Error(), kErrorFileNotFound);
  EXPECT_EQ(missing.data(), nullptr);
}

TEST(SharedRegion, OpenSeesWritesOfTheCreator) {
  const std::string name = "Local\\LumoraTest.region.open";
  SharedRegion owner = SharedRegion::Create(name, 64);
  ASSERT_TRUE(owner);
  SharedRegion opened = SharedRegion::Open(name, 64);
  ASSERT_TRUE(opened);
  // Index 63 is the last byte of the 64, so the check covers the far end of both views.
  static_cast<unsigned char*>(owner.data())[63] = 0xA5;
  EXPECT_EQ(static_cast<const unsigned char*>(opened.data())[63], 0xA5);
}

}  // namespace
}  // namespace kernel
