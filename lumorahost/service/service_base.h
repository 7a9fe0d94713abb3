// The service framework: one object of a class derived from CServiceBase is the service
// of its process. The framework reports the service's status to the control manager,
// turns each control request into a call of one virtual operation, and writes failures
// to the event log under the service's name.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

#include "service/service_status.h"

namespace service {

// A failure of a service operation that carries a 32-bit system error code; the
// framework reports the code. Any other exception is a failure without a code.
class SystemFailure : public std::exception {
 public:
  explicit SystemFailure(uint32_t code) : code_(code) {}
  uint32_t Code() const { return code_; }
  const char* what() const noexcept override { return "a service operation failed"; }

 private:
  uint32_t code_;
};

// The texts of the framework's error entries, cut to this many characters with the
// terminator.
inline constexpr size_t kServiceErrorChars = 260;

}  // namespace service

class CServiceBase {
 public:
  // Status: own process, start pending, the given controls accepted, everything else 0.
  // Every report goes to `statusSink`: the control manager unless a test hands its own.
  CServiceBase(const wchar_t* serviceName, bool canStop = true, bool canShutdown = true,
               bool canPauseContinue = false,
               service::StatusSink& statusSink = service::SystemStatusSink());
  virtual ~CServiceBase() = default;
  CServiceBase(const CServiceBase&) = delete;
  CServiceBase& operator=(const CServiceBase&) = delete;

  const wchar_t* ServiceName() const { return m_name; }
  const service::ServiceStatus& Status() const { return m_status; }
  // The handle the control handler's registration gave, under which status is reported.
  void SetStatusHandle(service::StatusHandle handle) { m_statusHandle = handle; }

  // The handlers of the start and of each control request. None lets a failure of the
  // virtual operation out: each writes the error entry and reports the state it leads to.
  void HandleStart(uint32_t argc, wchar_t** argv);
  void HandleStop();
  void HandlePause();
  void HandleContinue();
  void HandleShutdown();
  // Routes one control code: stop, pause, continue and shutdown to their handlers; every
  // other code, interrogate included, is ignored.
  void HandleControl(uint32_t control);

  // Stores the state and the exit code, wait hint 0, check point 0 for running and
  // stopped and the next of CheckPointCounter otherwise, and reports the whole record.
  void ReportStatus(uint32_t state, uint32_t exitCode);
  // One entry under the service's name: the given type, category 0, identifier 0, the
  // strings (service name, message). Dropped when the source cannot be opened.
  void LogServiceEvent(const wchar_t* message, uint16_t type);
  // An error entry "<operation> failed w/err 0x<code in eight hexadecimal digits>".
  void LogServiceError(const wchar_t* operation, uint32_t code);

 protected:
  // Each does nothing here. A failure is a service::SystemFailure (with a code) or any
  // other exception (without).
  virtual void OnStart(uint32_t argc, wchar_t** argv);
  virtual void OnStop();
  virtual void OnPause();
  virtual void OnContinue();
  virtual void OnShutdown();

 private:
  const wchar_t* m_name;
  service::ServiceStatus m_status;
  service::StatusHandle m_statusHandle = nullptr;
  service::StatusSink& statusSink_;
  // The check point of every pending or paused report: used, then increased by 1. Starts
  // at 1 and is never reset.
  std::atomic<uint32_t> CheckPointCounter{1};
};

// The one service object of the process; the entry point sets it before the dispatcher
// starts.
extern std::atomic<CServiceBase*> ActiveService;
