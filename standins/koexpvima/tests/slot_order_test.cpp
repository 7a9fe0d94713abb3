// The pinned slot order, checked without this folder's class declaration: each of the
// twelve entries of the renderer's virtual table is called as a plain function taking the
// object, and the call log says which operation ran.
#include <array>
#include <string>

#include "renderer_fixture.h"

namespace koexp_standin::testing {
namespace {

using KoExpSlotOrder = RendererTest;

const std::array<std::string, 12> kSlots = {
    "EnumerateDevice", "CreateDevice",  "ReservedSlot2",  "ReservedSlot3",
    "CreateContext",   "ReservedSlot5", "SetConfig",      "PrepareProcessing",
    "ProcessingFrame", "SyncOperation", "DestroyContext", "DestroyDevice"};

// Every slot refuses null arguments and handles without touching anything; the x64
// calling convention passes the object first and the arguments after it, so one pointer
// type reaches every slot.
using Slot = int32_t (*)(void* object, void* first, void* second, void* third);

TEST_F(KoExpSlotOrder, EachVirtualTableEntryIsTheOperationOfItsSlot) {
  void* object = renderer_;
  void* const* table = *static_cast<void* const* const*>(object);
  for (size_t slot = 0; slot < kSlots.size(); ++slot) {
    SCOPED_TRACE(kSlots[slot]);
    const auto call = reinterpret_cast<Slot>(table[slot]);
    EXPECT_NE(call(object, nullptr, nullptr, nullptr), kSuccess);
    for (size_t other = 0; other < kSlots.size(); ++other) {
      EXPECT_EQ(faults_.Calls(kSlots[other]), other <= slot ? 1u : 0u) << kSlots[other];
    }
  }
}

}  // namespace
}  // namespace koexp_standin::testing
