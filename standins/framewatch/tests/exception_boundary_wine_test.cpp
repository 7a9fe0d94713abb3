// Exceptions raised inside FramewatchAPI.dll reach a caller in another module built with
// the same compiler and static runtime, as gearbox.dll is: standard ones by type and text,
// others through catch (...). The library works on afterwards.
#include <windows.h>
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "framewatch_api.h"
#include "standin_faults.h"

namespace framewatch_standin {
namespace {

// Makes exports raise through StandinFaults and checks what the calling module catches. The faults
// and counts are reset with each test's object, but the library's own state outlasts it, so a test
// that initialises the library also shuts it down.
TEST(ExceptionBoundary, InitializeRaisesEachInjectedKindToTheCaller) {
  StandinFaults faults;
  faults.SetThrow("fwInitialize", "bad_array_new_length");
  EXPECT_THROW(fwInitialize(), std::bad_array_new_length);

  faults.SetThrow("fwInitialize", "runtime_error", "telemetry service gone");
  try {
    fwInitialize();
    ADD_FAILURE() << "nothing raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "telemetry service gone");
  }

  for (const char* kind : {"int", "custom"}) {
    faults.SetThrow("fwInitialize", kind);
    bool caught = false;
    // The standard handler comes first, so a kind that arrived as a std::exception fails here
    // instead of passing as caught.
    try {
      fwInitialize();
    } catch (const std::exception&) {
      ADD_FAILURE() << kind << " arrived as a standard exception";
    } catch (...) {
      caught = true;
    }
    EXPECT_TRUE(caught) << kind;
  }
  // Two calls above and one for each kind in the loop; a raising call counts too.
  EXPECT_EQ(faults.Calls("fwInitialize"), 4u);

  faults.SetThrow("fwInitialize", "");
  EXPECT_EQ(fwInitialize(), FW_STATUS_SUCCESS);
  EXPECT_EQ(fwShutdown(), FW_STATUS_SUCCESS);
}

TEST(ExceptionBoundary, StartStreamRaisesAndOpensNothing) {
  StandinFaults faults;
  ASSERT_EQ(fwInitialize(), FW_STATUS_SUCCESS);
  faults.SetThrow("fwStartStream", "runtime_error");
  try {
    fwStartStream(::GetCurrentProcessId());
    ADD_FAILURE() << "nothing raised";
  } catch (const std::runtime_error& error) {
    // Without a message, Injected builds this text from the kind and the operation.
    EXPECT_STREQ(error.what(), "injected runtime_error from fwStartStream");
  }
  // The raise came before Start was reached, so there is no stream to stop.
  EXPECT_EQ(fwStopStream(::GetCurrentProcessId()), FW_STATUS_INVALID_SESSION);
  EXPECT_EQ(fwShutdown(), FW_STATUS_SUCCESS);
}

TEST(ExceptionBoundary, AnUnknownKindIsRefusedWithAStatus) {
  StandinFaults faults;
  faults.SetThrow("fwInitialize", "segfault");
  // The refusal returns before `initialized` is set, so no fwShutdown has to follow.
  EXPECT_EQ(fwInitialize(), FW_STATUS_ERROR);
}

}  // namespace
}  // namespace framewatch_standin
