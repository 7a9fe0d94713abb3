// The gearbox kit as a host's developer uses it: a program built with Microsoft's ABI and
// linked against the kit's gearbox.lib starts (the loader binds every import by the names
// the library gives) and its calls reach the power framework's stand-in.
#include <gtest/gtest.h>

#include "child_process.h"
#include "installed_standin.h"
#include "registry_store.h"

namespace {

TEST(GearboxKit, AHostLinkedAgainstTheKitsImportLibraryCallsItsExports) {
  nexa_standin::InstalledStandin standin;
  ASSERT_TRUE(standin.ok());
  nexa_standin::RegistryStore store;
  const wine_testing::ChildResult result =
      wine_testing::RunChild("\"" + wine_testing::ProgramFolder() + "gearbox_kit_host.exe\"");
  ASSERT_TRUE(result.started) << "the host did not start: error " << result.startError;
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.out,
            "kit host: GetPrefMaxWrapper returned 0, PrefMax 10000\n"
            "kit host: SetPrefMaxWrapper(2100) returned 0\n"
            "kit host: GetPrefMaxWrapper returned 0, PrefMax 2100\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(store.Value("PrefMax", 0), 2100u);
}

}  // namespace
