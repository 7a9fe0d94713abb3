// A named event: a Win32 event object in the Windows build, an in-process event with
// the same semantics (auto or manual reset, found by name) in the native build, so the
// frame path runs and is tested on either.
#pragma once

#include <cstdint>
#include <string>

#include "os/security_descriptor.h"

#ifdef _WIN32
#include "os/win32/unique_handle.h"
#else
#include <memory>
#endif

namespace kernel {

enum class EventReset { Auto, Manual };
enum class WaitResult { Signaled, TimedOut, Failed };

inline constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

#ifndef _WIN32
namespace native {
struct EventState;
}
#endif

class Event {
 public:
  Event() = default;

  // Creates the named event, or opens it when it exists already (AlreadyExisted() then
  // says so and the existing event keeps its reset mode, state and security). A new
  // event gets `security` when given (it fails with the descriptor's error when the
  // descriptor is not usable), else the default; the handle is never inherited.
  static Event Create(const std::string& name, EventReset reset, bool initiallySet = false,
                      const SecurityDescriptor* security = nullptr);
  // Creates an event without a name, for this process's own threads.
  static Event CreateUnnamed(EventReset reset, bool initiallySet = false);
  // Opens an existing named event; fails with kErrorFileNotFound when there is none.
  static Event Open(const std::string& name);

  explicit operator bool() const;
  // The system error of a failed Create or Open; 0 for a usable event.
  uint32_t Error() const { return error_; }
  bool AlreadyExisted() const { return alreadyExisted_; }
#ifdef _WIN32
  // The Win32 handle, still owned by this object.
  void* NativeHandle() const { return handle_.get(); }
#endif

  bool Set() const;
  bool Reset() const;
  WaitResult Wait(uint32_t timeoutMs) const;

 private:
  uint32_t error_ = 0;
  bool alreadyExisted_ = false;
#ifdef _WIN32
  win32::UniqueKernelHandle handle_;
#else
  std::shared_ptr<native::EventState> state_;
#endif
};

}  // namespace kernel
