// Raising the injected exceptions.
#include "injected_exception.h"

#include <new>
#include <stdexcept>

namespace framewatch_standin {

// Compares `kind` with the known names in turn and throws on a match, so returning at all means
// the kind was unknown.
bool RaiseInjected(const std::string& kind, const std::string& message) {
  if (kind == "bad_array_new_length") throw std::bad_array_new_length();
  if (kind == "runtime_error") throw std::runtime_error(message);
  if (kind == "int") throw 42;
  if (kind == "custom") throw InjectedFault{message};
  return false;
}

}  // namespace framewatch_standin
