// The exceptions a test can make an operation raise, named by the kind text stored with
// the faults.
#pragma once

#include <string>

namespace framewatch_standin {

// Raised for the kind "custom": a class that derives from nothing.
struct InjectedFault {
  std::string message;
};

// Raises the exception that `kind` names:
//   "bad_array_new_length"  std::bad_array_new_length
//   "runtime_error"         std::runtime_error with `message`
//   "int"                   the int 42
//   "custom"                InjectedFault with `message`
// Returns false, raising nothing, for any other kind.
bool RaiseInjected(const std::string& kind, const std::string& message);

}  // namespace framewatch_standin
