// One automatic tuning session: checks, start, sampling until Ctrl-C or the target's end,
// and the teardown that puts PrefMax back to 10000, which runs on every way out.
#include "tuning/tuning_session.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "messages/exception_report.h"
#include "messages/print_message.h"
#include "tuning/power_sharing.h"
#include "tuning/sampling_thread.h"
#include "tuning/scope_exit.h"
#include "tuning/tuning_config_loader.h"

namespace gearbox {

TuningSessionState SessionState;

namespace {

constexpr uint32_t kCtrlCEvent = 0;
constexpr uint32_t kCtrlBreakEvent = 1;
constexpr uint32_t kCtrlCloseEvent = 2;
constexpr uint32_t kCtrlLogoffEvent = 5;
constexpr uint32_t kCtrlShutdownEvent = 6;

// The processor name is only stored; a size beyond any real name is not believed.
constexpr uint32_t kMaxCpuNameCharacters = 1024;

// The process ends once the caller returns, whatever it returns: PrefMax must be back by
// then, by the session's teardown or, when that is late, by the caller.
void EndBeforeTheProcessEnds() {
  if (!SessionState.Stop.EndNow(SessionState.ExitRequested, SessionState.EndOfProcessBudget)) {
    SessionState.Restore.Restore();
  }
}

}  // namespace

bool HandleConsoleCtrl(uint32_t controlType) {
  switch (controlType) {
    case kCtrlCEvent:
      SessionState.ExitRequested.store(true);
      return true;
    case kCtrlBreakEvent:
    case kCtrlCloseEvent:
    case kCtrlLogoffEvent:
    case kCtrlShutdownEvent:
      EndBeforeTheProcessEnds();
      return false;
    default:
      return false;
  }
}

void HandleEndSession(bool ending) {
  if (ending) EndBeforeTheProcessEnds();
}

namespace {

void Line(const std::string& text) {
  PrintMessage(text);
  std::cout << std::endl;
}

bool IsExeName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return (dot == std::string::npos ? name : name.substr(dot + 1)) == "exe";
}

// fwInitialize, with the exceptions it is known to raise reported and taken as success.
// Another kind of exception is reported and fails the start.
std::optional<FW_STATUS> InitializeMetrics(FrameMetrics& metrics) {
  try {
    return metrics.Initialize();
  } catch (const std::bad_array_new_length& error) {
    Line(std::string("fwInitialize caused bad array new length exception, with message '") +
         error.what() + "'");
  } catch (const std::runtime_error& error) {
    Line(std::string("fwInitialize caused std::runtime exception '") + error.what() + "'");
  } catch (const std::exception& error) {
    Line(std::string("fwInitialize caused an unexpected exception '") + error.what() + "'");
    return std::nullopt;
  } catch (...) {
    Line("fwInitialize caused an unexpected exception");
    return std::nullopt;
  }
  return FW_STATUS_SUCCESS;
}

void StartStream(FrameMetrics& metrics, uint32_t processId) {
  try {
    if (metrics.StartStream(processId) != FW_STATUS_SUCCESS)
      PrintMessage("Process Name Not Found.\n");
  } catch (...) {
    PrintMessage("Unable to start stream\n");
  }
}

// Asks for the processor name as the library wants: its size first, then the name into a
// buffer of that size, capped.
void QueryCpuName(FrameMetrics& metrics) {
  uint32_t size = 0;
  metrics.GetCpuName(nullptr, &size);
  if (size == 0) return;
  size = std::min(size, kMaxCpuNameCharacters);
  std::vector<char> name(size);
  metrics.GetCpuName(name.data(), &size);
}

void EchoConfig(const TuningConfig& config) {
  std::cout << "D3D_usage_up_threshold " << config.D3D_usage_up_threshold << std::endl;
  std::cout << "D3D_usage_down_threshold " << config.D3D_usage_down_threshold << std::endl;
  std::cout << "D3D_usage_CPU_bound_indicator " << config.D3D_usage_CPU_bound_indicator
            << std::endl;
  std::cout << "kSleepTime " << config.kSleepTime << std::endl;
  std::cout << "process_name " << config.process_name << std::endl;
  std::cout << "kWindowSize " << config.kWindowSize << std::endl;
  std::cout << "Model " << config.Model << std::endl;
  std::cout << "GPUTelemetryPeriod " << config.GPUTelemetryPeriod << std::endl;
  std::cout << "down_step " << config.down_step << std::endl;
  std::cout << "up_step " << config.up_step << std::endl;
}

// One step of a teardown: what it raises is reported and the teardown goes on.
template <typename Step>
void TeardownStep(std::string_view name, Step step) noexcept {
  try {
    step();
  } catch (...) {
    ReportCaughtException(std::cout, name);
  }
}

// Starts sampling with the controller in place; the result of the session. PrefMax is put
// back and the framework session closed on every way out, after the controller has ended.
// The end-session watch is started into `endSessionWatch`, which the caller ends after the
// session's last step: the watch's thread may be waiting for that step.
int32_t RunWithController(const std::string& csvSwitch, const SessionServices& services,
                          NexaSession& nexa, std::unique_ptr<EndSessionWatch>& endSessionWatch) {
  // From here on, a console event that ends the process waits for the teardown.
  SessionState.Stop.Begin();
  // Never beside a restore made for the end of the process, which the session's release of
  // its library would leave calling into nothing.
  const ScopeExit restorePlatform([&nexa] {
    SessionState.Restore.Disarm([&nexa] {
      TeardownStep("ResetPrefMax", [&nexa] { ResetPrefMax(nexa); });
      PrintMessage("NEXA init PrefMax to 10000 ...\n");
      TeardownStep("NEXA_Release_Session", [&nexa] { nexa.Release(); });
      PrintMessage("NEXA Destroy ...\n");
    });
  });

  PowerSharing powerSharing(nexa.Interface(), SystemTuningClock(), &SessionState.Restore);
  powerSharing.OpenCsvLog(SessionState.TargetProcessName, csvSwitch);
  powerSharing.LoadConfig();

  // Without the handler Ctrl-C would end the process with PrefMax left where it was: the
  // session does not run, and says so by its result.
  if (!services.ctrlHandler.RegisterCtrlHandler()) return -1;
  // A process that has loaded user32.dll learns of a sign-out or a shutdown through its
  // windows only; without one the session still runs, as on Ctrl-C and the target's end.
  endSessionWatch = services.endSession.Watch(HandleEndSession);
  if (!endSessionWatch) PrintMessage(kNoEndSessionWatchLine);
  if (nexa.Open() != kNexaSuccess) {
    PrintMessage("Fatal Error: NEXA Init ...\n");
    return -1;
  }
  SessionState.Restore.Arm(nexa);
  PrintMessage("NEXA Init ...\n");
  ResetPrefMax(nexa);
  PrintMessage("NEXA init PrefMax to 10000 ...\n");
  EchoConfig(powerSharing.Config());

  SamplingInputs inputs;
  inputs.TargetProcessId = SessionState.TargetProcessId;
  inputs.SampleSleepMs = TuningState.SampleSleepMs;
  inputs.MetricsWindow = TuningState.MetricsWindow;
  inputs.ExitRequested = &SessionState.ExitRequested;
  inputs.Stop = &SessionState.Stop;
  // Everything the sampling thread is handed is made here, where a failure is reported and
  // torn down: on that thread nothing may run outside SamplingThread's own guard, so the
  // body passes only references to what outlives the thread.
  const std::function<void(FW_STATUS)> showStatus = [&services](FW_STATUS status) {
    services.console.ShowStatus(status);
  };
  const bool ran = services.threads.RunThread([&]() noexcept {
    SamplingThread(nexa, powerSharing, csvSwitch, services.metrics, inputs, showStatus);
  });
  if (!ran) {
    PrintMessage("Unable to start the sampling thread\n");
    return -1;
  }
  return 0;
}

int32_t RunSession(const std::string& processName, const std::string& csvSwitch,
                   const SessionServices& services, NexaSession& nexa) {
  if (processName.empty()) {
    PrintMessage("Input process name is null\n");
    return -1;
  }
  if (!IsExeName(processName)) {
    PrintMessage("Input process name is invalid, file ext should be exe, e.g. Spaceship.exe\n");
    return -1;
  }
  if (!LoadTuningConfig(processName)) return -1;
  // Ends after `finished` below, so a watch's thread that waits for the teardown is released
  // before the watch is ended.
  std::unique_ptr<EndSessionWatch> endSessionWatch;
  // The last step on every way out from here: the configuration goes, and a console event
  // that ends the process learns that the teardown is over.
  const ScopeExit finished([] {
    FreeConfigList();
    SessionState.Stop.Finish();
  });

  if (!services.timer.RequestTimerResolution(TuningState.SampleSleepMs)) {
    PrintMessage("Not able to set the Windows sleep() resolution\n");
  }
  if (!services.console.InitConsole()) {
    PrintMessage("\nFailed to initialize console.\n");
    return -1;
  }

  FrameMetrics& metrics = services.metrics;
  const std::optional<FW_STATUS> initialized = InitializeMetrics(metrics);
  if (!initialized || *initialized != FW_STATUS_SUCCESS) {
    if (initialized) services.console.ShowStatus(*initialized);
    return -1;
  }
  if (metrics.SetGpuTelemetryPeriod(TuningState.TelemetryPeriod) != FW_STATUS_SUCCESS) {
    Line("fwSetGPUTelemetryPeriod(" + std::to_string(TuningState.TelemetryPeriod) + ") error");
  }

  SessionState.ExitRequested.store(false);
  SessionState.TargetProcessName = processName;
  SessionState.TargetProcessId = services.processes.FindProcessByName(processName);
  if (SessionState.TargetProcessId == 0) {
    Line(processName + ": not found");
    return -1;
  }

  StartStream(metrics, SessionState.TargetProcessId);
  const ScopeExit closeStream([&metrics] {
    TeardownStep("fwStopStream", [&] { metrics.StopStream(SessionState.TargetProcessId); });
    TeardownStep("fwShutdown", [&] { metrics.Shutdown(); });
  });
  QueryCpuName(metrics);
  PrintMessage("Process Name: " + SessionState.TargetProcessName + "\n");
  PrintMessage("Monitoring Process Id: " + std::to_string(SessionState.TargetProcessId) + "\n");
  PrintMessage("Hit Ctrl-C to exit application.\n");

  return RunWithController(csvSwitch, services, nexa, endSessionWatch);
}

}  // namespace

int32_t RunTuningSession(std::string processName, std::string csvSwitch,
                         const SessionServices& services, NexaSession& nexa) noexcept {
  try {
    // The process-wide state, the console handler and the end-session window are one
    // session's: a second beside it would share them.
    if (SessionState.Running.exchange(true)) {
      PrintMessage(kSessionRunningLine);
      return -1;
    }
    const ScopeExit ended([] { SessionState.Running.store(false); });
    return RunSession(processName, csvSwitch, services, nexa);
  } catch (...) {
    ReportCaughtException(std::cout, "AutoPnPTuning");
    return -1;
  }
}

}  // namespace gearbox
