// For Windows tests: the access list of a kernel object, read back as SDDL text.
#pragma once

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

namespace kernel::testing {

// The DACL of the object behind `handle` as SDDL, or why it could not be read.
inline std::string DaclOf(void* handle) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = ::GetSecurityInfo(handle, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, nullptr, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) return "GetSecurityInfo failed: " + std::to_string(error);
  char* text = nullptr;
  std::string result = "conversion failed";
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr)) {
    result = text;
    ::LocalFree(text);
  }
  ::LocalFree(descriptor);
  return result;
}

}  // namespace kernel::testing
