// One automatic tuning session: checks, start, sampling until Ctrl-C or the target's end,
// and the teardown that puts PrefMax back to 10000.
#include "tuning_session.h"

#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "nexa_session.h"
#include "power_sharing.h"
#include "print_message.h"
#include "sampling_thread.h"
#include "tuning_config_loader.h"

namespace gearbox {

// Runs one tuning session from the checks on its arguments to its teardown. RunTuningSession loads
// the configuration, prepares the console and the metrics, finds the target and starts its stream;
// RunWithController then holds the controller while SamplingThread works on another thread and the
// calling one waits. SessionState joins the two sides: HandleConsoleCtrl sets ExitRequested, and
// the sampling inputs carry a pointer to that flag. A failure before the stream starts returns -1
// at once, after freeing the configuration if it was loaded; a later one still passes through the
// teardown.
TuningSessionState SessionState;

// Windows calls console handlers on a thread of their own, so this only stores an atomic flag and
// leaves the teardown to the session's thread.
bool HandleConsoleCtrl(uint32_t controlType) {
  constexpr uint32_t kCtrlCEvent = 0;
  if (controlType != kCtrlCEvent) return false;
  SessionState.ExitRequested.store(true);
  return true;
}

namespace {

void Line(const std::string& text) {
  PrintMessage(text);
  std::cout << std::endl;
}

// Compares what follows the last dot, case included: a.b.exe passes, Spaceship.EXE does not. A
// name without a dot is compared whole.
bool IsExeName(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  return (dot == std::string::npos ? name : name.substr(dot + 1)) == "exe";
}

// fwInitialize, with the exceptions it is known to raise reported and taken as success.
// Another kind of exception is reported and fails the start.
std::optional<FW_STATUS> InitializeMetrics(FrameMetrics& metrics) {
  // The two narrower handlers must stand before std::exception, which is a base of both and would
  // otherwise take them and fail the start. They fall through to the success return at the end,
  // while the broader ones return nullopt. A status that Initialize returns, good or bad, goes to
  // the caller as it is.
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

// Neither a bad status nor an exception stops the session: both are printed, and the caller goes
// on to sampling.
void StartStream(FrameMetrics& metrics, uint32_t processId) {
  try {
    if (metrics.StartStream(processId) != FW_STATUS_SUCCESS)
      PrintMessage("Process Name Not Found.\n");
  } catch (...) {
    PrintMessage("Unable to start stream\n");
  }
}

// Asks twice: the call without a buffer obtains the size, and the second fills a buffer of that
// size. A size still at 0 after the first call ends the query.
void QueryCpuName(FrameMetrics& metrics) {
  uint32_t size = 0;
  metrics.GetCpuName(nullptr, &size);
  if (size == 0) return;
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

// Starts sampling with the controller in place; the result of the session.
int32_t RunWithController(const std::string& csvSwitch, SessionSystem& system) {
  // Held in an optional so that it can be destroyed at a chosen point below, ahead of the final
  // reset of PrefMax, and not at the return.
  std::optional<PowerSharing> powerSharing(std::in_place);
  powerSharing->OpenCsvLog(SessionState.TargetProcessName, csvSwitch);
  powerSharing->LoadConfig();

  int32_t result = 0;
  if (!system.RegisterCtrlHandler()) {
    // Without the handler Ctrl-C would end the process with PrefMax left where it was:
    // the session does not run, and says so by its result.
    result = -1;
  } else if (NEXA_Get_Session() != kNexaSuccess) {
    PrintMessage("Fatal Error: NEXA Init ...\n");
    result = -1;
  } else {
    PrintMessage("NEXA Init ...\n");
    ResetPrefMax();
    PrintMessage("NEXA init PrefMax to 10000 ...\n");
    EchoConfig(powerSharing->Config());

    SamplingInputs inputs;
    inputs.TargetProcessId = SessionState.TargetProcessId;
    inputs.SampleSleepMs = TuningState.SampleSleepMs;
    inputs.MetricsWindow = TuningState.MetricsWindow;
    // Passed as a pointer, not a value, so that a Ctrl-C pressed during sampling is visible
    // through it.
    inputs.ExitRequested = &SessionState.ExitRequested;
    // The body captures this function's locals by reference, which holds only because RunThread
    // waits for it to finish.
    const bool ran = system.RunThread([&] {
      SamplingThread(*powerSharing, csvSwitch, system.Metrics(), inputs,
                     [&](FW_STATUS status) { system.ShowStatus(status); });
    });
    if (!ran) {
      PrintMessage("Unable to start the sampling thread\n");
      result = -1;
    }
  }

  // Every branch above meets here, whatever its result. The controller goes first, so that nothing
  // it does up to its destruction can follow the reset, and PrefMax is put back before the session
  // is released.
  powerSharing.reset();
  ResetPrefMax();
  PrintMessage("NEXA init PrefMax to 10000 ...\n");
  NEXA_Release_Session();
  PrintMessage("NEXA Destroy ...\n");
  return result;
}

}  // namespace

int32_t RunTuningSession(std::string processName, std::string csvSwitch, SessionSystem& system) {
  if (processName.empty()) {
    PrintMessage("Input process name is null\n");
    return -1;
  }
  if (!IsExeName(processName)) {
    PrintMessage("Input process name is invalid, file ext should be exe, e.g. Spaceship.exe\n");
    return -1;
  }
  if (!LoadTuningConfig(processName)) return -1;

  // A refusal is only reported; the session goes on with the timer resolution the system has.
  if (!system.RequestTimerResolution(TuningState.SampleSleepMs)) {
    PrintMessage("Not able to set the Windows sleep() resolution\n");
  }
  if (!system.InitConsole()) {
    PrintMessage("\nFailed to initialize console.\n");
    FreeConfigList();
    return -1;
  }

  FrameMetrics& metrics = system.Metrics();
  const std::optional<FW_STATUS> initialized = InitializeMetrics(metrics);
  // An empty result means an exception that has been reported already, so a status is shown only
  // when there is one.
  if (!initialized || *initialized != FW_STATUS_SUCCESS) {
    if (initialized) system.ShowStatus(*initialized);
    FreeConfigList();
    return -1;
  }
  if (metrics.SetGpuTelemetryPeriod(TuningState.TelemetryPeriod) != FW_STATUS_SUCCESS) {
    Line("fwSetGPUTelemetryPeriod(" + std::to_string(TuningState.TelemetryPeriod) + ") error");
  }

  // Cleared before RunWithController registers the handler: the flag is process-wide, and a Ctrl-C
  // from an earlier session would otherwise still be set for this one.
  SessionState.ExitRequested.store(false);
  SessionState.TargetProcessName = processName;
  SessionState.TargetProcessId = system.FindProcessByName(processName);
  // An id of 0 means that no process has this name. The lookup happens once, so the target must be
  // running before the session starts.
  if (SessionState.TargetProcessId == 0) {
    Line(processName + ": not found");
    FreeConfigList();
    return -1;
  }

  StartStream(metrics, SessionState.TargetProcessId);
  QueryCpuName(metrics);
  PrintMessage("Process Name: " + SessionState.TargetProcessName + "\n");
  PrintMessage("Monitoring Process Id: " + std::to_string(SessionState.TargetProcessId) + "\n");
  PrintMessage("Hit Ctrl-C to exit application.\n");

  const int32_t result = RunWithController(csvSwitch, system);

  // Reached also when RunWithController returns -1, because the stream was started before it. The
  // stream is stopped before the metrics are shut down, the reverse of the order in which they
  // were started.
  metrics.StopStream(SessionState.TargetProcessId);
  metrics.Shutdown();
  FreeConfigList();
  return result;
}

}  // namespace gearbox
