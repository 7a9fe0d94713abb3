// KoExpVima.dll, the library as the vendor's compiler builds it, as a caller meets it:
// exporting the factory's two members under Microsoft's decorated names and nothing else.
// This test program calls those members through an import library that binds MinGW's
// names to the decorated ones (msvc_factory_binding.def), so every other test linked into
// it runs through the forwarding library's virtual table.
#include <windows.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "export_table.h"

namespace koexp_standin::testing {
namespace {

TEST(KoExpVimaMsvcLibrary, ExportsOnlyTheFactorysTwoMembersUnderDecoratedNames) {
  const HMODULE module = ::GetModuleHandleA("KoExpVima.dll");
  ASSERT_NE(module, nullptr) << "the test program imports KoExpVima.dll";
  const std::set<std::string> expected = {
      "?CreateRenderer@KoExpVimaRendererFactory@@QEAAPEAVIKoExpVimaInterface@@XZ",
      "?DestroyRenderer@KoExpVimaRendererFactory@@QEAAXPEAVIKoExpVimaInterface@@@Z"};
  EXPECT_EQ(wine_testing::ExportedNames(module), expected);
}

}  // namespace
}  // namespace koexp_standin::testing
