// Objects created with a security descriptor from SDDL read it back, and their handles
// are not inherited.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "os/event.h"
#include "os/security_descriptor.h"
#include "os/shared_region.h"
#include "os/tests/dacl.h"

namespace kernel {
namespace {

using testing::DaclOf;

// Creates named kernel objects with a security descriptor and checks what Windows then reports
// about their handles. One test reads the access list back as text and compares it with this
// string, so the order and spelling of its entries matter. The other passes a descriptor that
// failed to parse and expects both creations to fail.
constexpr char kSddl[] = "D:P(A;OICI;GA;;;SY)(A;OICI;GA;;;LS)(A;OICI;GA;;;BA)(A;OICI;GA;;;IU)";

bool Inheritable(void* handle) {
  DWORD flags = 0;
  // A failed query also gives false, so pass only handles already asserted valid.
  return ::GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// The process id keeps concurrent runs apart, while one stem gives the same name throughout a run:
// "plain.event" in process 1234 becomes Global\LumoraTest.plain.event.1234.
std::string UniqueName(const char* stem) {
  return std::string("Global\\LumoraTest.") + stem + "." + std::to_string(::GetCurrentProcessId());
}

TEST(Security, ObjectsCreatedWithADescriptorReadItBackAndAreNotInherited) {
  const SecurityDescriptor descriptor = SecurityDescriptor::FromSddl(kSddl);
  ASSERT_TRUE(descriptor) << descriptor.Error();

  SharedRegion region = SharedRegion::Create(UniqueName("secured.region"), 4096, &descriptor);
  Event event = Event::Create(UniqueName("secured.event"), EventReset::Auto, false, &descriptor);
  Event plain = Event::Create(UniqueName("plain.event"), EventReset::Auto);
  ASSERT_TRUE(region && event && plain);

  EXPECT_EQ(DaclOf(region.NativeHandle()), kSddl);
  EXPECT_EQ(DaclOf(event.NativeHandle()), kSddl);
  for (void* handle : {region.NativeHandle(), event.NativeHandle(), plain.NativeHandle()}) {
    EXPECT_FALSE(Inheritable(handle));
  }
}

TEST(Security, AnUnusableDescriptorFailsTheCreationWithItsError) {
  const SecurityDescriptor broken = SecurityDescriptor::FromSddl("X:not a descriptor");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.Error(), static_cast<uint32_t>(ERROR_INVALID_PARAMETER));

  // The pointer is non-null but its descriptor is unusable; creation must refuse it, not fall back
  // to default security.
  SharedRegion region = SharedRegion::Create(UniqueName("broken.region"), 64, &broken);
  Event event = Event::Create(UniqueName("broken.event"), EventReset::Auto, false, &broken);
  EXPECT_FALSE(region);
  EXPECT_FALSE(event);
  EXPECT_EQ(region.Error(), broken.Error());
  EXPECT_EQ(event.Error(), broken.Error());
  // Nothing was created under either name.
  EXPECT_FALSE(SharedRegion::Open(UniqueName("broken.region"), 64));
  EXPECT_FALSE(Event::Open(UniqueName("broken.event")));
}

}  // namespace
}  // namespace kernel
