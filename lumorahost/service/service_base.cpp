// The service framework's handlers and reports.
#include "service/service_base.h"

#include <cwchar>

#include "diagnostics/event_log.h"

// Turns service control requests into virtual operations and reports where each one led.
// HandleControl picks a handler; pause, continue and stop first report a pending state, then every
// handler runs its virtual operation and turns an exception into a log entry, so none reaches the
// caller. Reports go through ReportStatus, which updates the one shared m_status record and hands
// it whole to the sink. The status handle must therefore be set before the first handler runs.
std::atomic<CServiceBase*> ActiveService{nullptr};

// Only fills the record; nothing is reported until a handler runs. With the default flags the
// accepted controls are 1 | 4 = 5, stop and shutdown.
CServiceBase::CServiceBase(const wchar_t* serviceName, bool canStop, bool canShutdown,
                           bool canPauseContinue, service::StatusSink& statusSink)
    : m_name(serviceName), m_status{}, statusSink_(statusSink) {
  m_status.dwServiceType = service::kServiceOwnProcess;
  m_status.dwCurrentState = service::kStateStartPending;
  if (canStop) m_status.dwControlsAccepted |= service::kAcceptStop;
  if (canShutdown) m_status.dwControlsAccepted |= service::kAcceptShutdown;
  if (canPauseContinue) m_status.dwControlsAccepted |= service::kAcceptPauseContinue;
}

void CServiceBase::OnStart(uint32_t, wchar_t**) {}
void CServiceBase::OnStop() {}
void CServiceBase::OnPause() {}
void CServiceBase::OnContinue() {}
void CServiceBase::OnShutdown() {}

void CServiceBase::HandleStart(uint32_t argc, wchar_t** argv) {
  // Shown as running while the start works, accepting no control until it is done.
  const uint32_t controls = m_status.dwControlsAccepted;
  // ReportStatus sends the whole record, so the mask has to be cleared before the first report and
  // restored before the second. A start that throws leaves it at 0, and the stopped report then
  // accepts no control.
  m_status.dwControlsAccepted = 0;
  ReportStatus(service::kStateRunning, 0);
  try {
    OnStart(argc, argv);
    m_status.dwControlsAccepted = controls;
    ReportStatus(service::kStateRunning, 0);
  } catch (const service::SystemFailure& failure) {
    LogServiceError(L"Service Start failed.", failure.Code());
    ReportStatus(service::kStateStopped, failure.Code());
  } catch (...) {
    LogServiceEvent(L"Service failed to start.", diagnostics::kEventError);
    ReportStatus(service::kStateStopped, 0);
  }
}

void CServiceBase::HandleStop() {
  // Taken before the pending report overwrites it. A stop that fails while running goes 4, 3, then
  // back to 4, so the service can be asked to stop again.
  const uint32_t previous = m_status.dwCurrentState;
  ReportStatus(service::kStateStopPending, 0);
  try {
    OnStop();
    ReportStatus(service::kStateStopped, 0);
  } catch (const service::SystemFailure& failure) {
    LogServiceError(L"Service Stop", failure.Code());
    // The exit code stays 0 because the service has not ended; the failure's code goes to the
    // event log only.
    ReportStatus(previous, 0);
  } catch (...) {
    LogServiceEvent(L"Service failed to stop.", diagnostics::kEventError);
    ReportStatus(previous, 0);
  }
}

void CServiceBase::HandlePause() {
  ReportStatus(service::kStatePausePending, 0);
  try {
    OnPause();
    ReportStatus(service::kStatePaused, 0);
    return;
  } catch (const service::SystemFailure& failure) {
    LogServiceError(L"Service Pause", failure.Code());
  } catch (...) {
    LogServiceEvent(L"Service failed to pause.", diagnostics::kEventError);
  }
  // Reached only after a failure: a service that could not pause is reported as still running.
  ReportStatus(service::kStateRunning, 0);
}

void CServiceBase::HandleContinue() {
  ReportStatus(service::kStateContinuePending, 0);
  try {
    OnContinue();
    ReportStatus(service::kStateRunning, 0);
    return;
  } catch (const service::SystemFailure& failure) {
    LogServiceError(L"Service Continue", failure.Code());
  } catch (...) {
    LogServiceEvent(L"Service failed to resume.", diagnostics::kEventError);
  }
  // Reached only after a failure: the service counts as still paused.
  ReportStatus(service::kStatePaused, 0);
}

void CServiceBase::HandleShutdown() {
  try {
    OnShutdown();
    ReportStatus(service::kStateStopped, 0);
  } catch (const service::SystemFailure& failure) {
    // Unlike the other handlers, a failure here reports no state, so the last reported one stands.
    LogServiceError(L"Service Shutdown", failure.Code());
  } catch (...) {
    LogServiceEvent(L"Service failed to shut down.", diagnostics::kEventError);
  }
}

void CServiceBase::HandleControl(uint32_t control) {
  switch (control) {
    case service::kControlStop:
      HandleStop();
      break;
    case service::kControlPause:
      HandlePause();
      break;
    case service::kControlContinue:
      HandleContinue();
      break;
    case service::kControlShutdown:
      HandleShutdown();
      break;
    default:
      break;
  }
}

void CServiceBase::ReportStatus(uint32_t state, uint32_t exitCode) {
  m_status.dwCurrentState = state;
  m_status.dwWin32ExitCode = exitCode;
  m_status.dwWaitHint = 0;
  // fetch_add returns the value before the increment: a first pause reports 1 for pause pending
  // and 2 for paused, and a following continue reports 3 while pending, then 0 once running.
  m_status.dwCheckPoint = state == service::kStateRunning || state == service::kStateStopped
                              ? 0
                              : CheckPointCounter.fetch_add(1);
  statusSink_.SetStatus(m_statusHandle, m_status);
}

void CServiceBase::LogServiceEvent(const wchar_t* message, uint16_t type) {
  diagnostics::CurrentEventLog().WriteWide(
      m_name, diagnostics::EventEntry<wchar_t>{type, 0, 0, m_name, message});
}

void CServiceBase::LogServiceError(const wchar_t* operation, uint32_t code) {
  wchar_t text[service::kServiceErrorChars];
  // Keeps the text a valid empty string should the formatting fail before it writes anything.
  text[0] = L'\0';
  // %ls and an unsigned long read the same in every C library this builds with.
  std::swprintf(text, service::kServiceErrorChars, L"%ls failed w/err 0x%08lx", operation,
                static_cast<unsigned long>(code));
  // A cut leaves no terminator in one C library: the last character always is one.
  text[service::kServiceErrorChars - 1] = L'\0';
  LogServiceEvent(text, diagnostics::kEventError);
}
