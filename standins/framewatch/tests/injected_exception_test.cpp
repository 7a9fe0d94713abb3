// Each injectable kind raises its own exception; other kinds raise nothing.
#include "injected_exception.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace framewatch_standin {
namespace {

// Passes kind names to RaiseInjected and checks the type of what is thrown, and the message where
// the exception carries one. A kind it does not know must come back as false instead of throwing.
TEST(InjectedException, EachKindRaisesItsException) {
  EXPECT_THROW(RaiseInjected("bad_array_new_length", "ignored"), std::bad_array_new_length);
  try {
    RaiseInjected("runtime_error", "stream refused");
    ADD_FAILURE() << "nothing raised";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "stream refused");
  }
  EXPECT_THROW(RaiseInjected("int", ""), int);
  try {
    RaiseInjected("custom", "odd one");
    ADD_FAILURE() << "nothing raised";
  } catch (const InjectedFault& fault) {
    EXPECT_EQ(fault.message, "odd one");
  }
}

TEST(InjectedException, UnknownKindsRaiseNothing) {
  // Matching is exact: a capital letter or a trailing blank makes a kind unknown, and so does
  // bad_alloc, although it is the base class of a kind that is known.
  for (const char* kind : {"", "Runtime_Error", "bad_alloc", "runtime_error "}) {
    EXPECT_FALSE(RaiseInjected(kind, "x")) << kind;
  }
}

}  // namespace
}  // namespace framewatch_standin
