// Named shared regions: zero fill, one block behind one name, lookup and size checks.
#include "os/shared_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "os/system_error.h"

namespace kernel {
namespace {

// Checks the life of a named region through its handles: creation, a refused second creation,
// opening, moving and release. A region object that converts to false can still report an error,
// and after a refused creation it also holds the existing region. Each test uses a name of its
// own, so none depends on what another created.
TEST(SharedRegion, CreateGivesAZeroedBlockAndASecondCreateMapsNothing) {
  const std::string name = "Local\\LumoraTest.region.shared";
  SharedRegion first = SharedRegion::Create(name, 4096);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first.AlreadyExisted());
  EXPECT_EQ(first.Error(), kErrorSuccess);
  EXPECT_EQ(first.size(), 4096u);
  const auto* bytes = static_cast<const unsigned char*>(first.data());
  EXPECT_TRUE(std::all_of(bytes, bytes + 4096, [](unsigned char b) { return b == 0; }));

  // Six bytes take in the terminating NUL. Reading "frame" back through Open below also shows that
  // the refused creation did not clear the block.
  std::memcpy(first.data(), "frame", 6);
  SharedRegion second = SharedRegion::Create(name, 4096);
  EXPECT_FALSE(second);
  EXPECT_TRUE(second.AlreadyExisted());
  EXPECT_EQ(second.Error(), kErrorAlreadyExists);
  EXPECT_EQ(second.data(), nullptr);
  EXPECT_EQ(second.size(), 0u);
  SharedRegion opened = SharedRegion::Open(name, 4096);
  ASSERT_TRUE(opened);
  EXPECT_STREQ(static_cast<const char*>(opened.data()), "frame");
}

TEST(SharedRegion, TheNameIsFreeOnceEveryHolderHasLetGo) {
  const std::string name = "Local\\LumoraTest.region.released";
  {
    SharedRegion first = SharedRegion::Create(name, 64);
    ASSERT_TRUE(first);
    // An existing region held only by a refused second creation keeps the name bound.
    SharedRegion refused = SharedRegion::Create(name, 64);
    ASSERT_TRUE(refused.AlreadyExisted());
    // Assigning an empty region drops the first hold, which leaves the refused object as the only
    // one keeping the name bound.
    first = SharedRegion();
    EXPECT_TRUE(SharedRegion::Create(name, 64).AlreadyExisted());
  }
  // Leaving the block destroyed the refused object, the last holder, so this creation starts
  // afresh.
  SharedRegion again = SharedRegion::Create(name, 64);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again.AlreadyExisted());
}

TEST(SharedRegion, AMovedFromRegionOwnsAndShowsNothing) {
  SharedRegion first = SharedRegion::Create("Local\\LumoraTest.region.moved", 64);
  ASSERT_TRUE(first);
  // Kept before the move, because afterwards the source returns null; equality then shows that the
  // view was handed over, not mapped again.
  void* const view = first.data();
  SharedRegion second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(first.data(), nullptr);
  EXPECT_EQ(first.size(), 0u);
  ASSERT_TRUE(second);
  EXPECT_EQ(second.data(), view);

  SharedRegion third;
  third = std::move(second);
  EXPECT_FALSE(second);
  EXPECT_EQ(second.data(), nullptr);
  EXPECT_EQ(third.data(), view);
  EXPECT_EQ(third.size(), 64u);
}

TEST(SharedRegion, ZeroBytesAreRefusedByCreateAndOpen) {
  const std::string name = "Local\\LumoraTest.region.zero";
  SharedRegion none = SharedRegion::Create(name, 0);
  EXPECT_FALSE(none);
  EXPECT_EQ(none.Error(), kErrorInvalidParameter);
  // A live region under this name makes the zero size the only reason for the open below to fail.
  SharedRegion owner = SharedRegion::Create(name, 64);
  ASSERT_TRUE(owner);
  SharedRegion empty = SharedRegion::Open(name, 0);
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.Error(), kErrorInvalidParameter);
  EXPECT_EQ(empty.size(), 0u);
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
  // Offset 63 is the last of the 64 bytes, so this checks the far end of both views.
  static_cast<unsigned char*>(owner.data())[63] = 0xA5;
  EXPECT_EQ(static_cast<const unsigned char*>(opened.data())[63], 0xA5);
}

}  // namespace
}  // namespace kernel
