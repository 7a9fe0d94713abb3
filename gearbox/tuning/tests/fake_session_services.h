// Fake system services for a tuning session, one per concern, and the set of them with the
// frame-metrics fake: each chosen outcome, and the calls in one log in the order made.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tuning/session_services.h"
#include "tuning/tests/fake_frame_metrics.h"

namespace gearbox::testing {

using CallLog = std::vector<std::string>;

class FakeTimerResolution final : public TimerResolution {
 public:
  explicit FakeTimerResolution(CallLog& log) : log_(log) {}
  bool granted = true;
  bool RequestTimerResolution(uint32_t ms) override;

 private:
  CallLog& log_;
};

class FakeStatusConsole final : public StatusConsole {
 public:
  explicit FakeStatusConsole(CallLog& log) : log_(log) {}
  bool available = true;
  std::vector<FW_STATUS> shown;
  bool InitConsole() override;
  void ShowStatus(FW_STATUS status) override { shown.push_back(status); }

 private:
  CallLog& log_;
};

class FakeProcessLookup final : public ProcessLookup {
 public:
  explicit FakeProcessLookup(CallLog& log) : log_(log) {}
  uint32_t processId = 4242;  // 0: not running
  uint32_t FindProcessByName(const std::string& name) override;

 private:
  CallLog& log_;
};

class FakeCtrlHandler final : public CtrlHandlerRegistration {
 public:
  explicit FakeCtrlHandler(CallLog& log) : log_(log) {}
  bool added = true;
  bool RegisterCtrlHandler() override;

 private:
  CallLog& log_;
};

// Runs the body on a real thread unless told to fail.
class FakeThreadRunner final : public ThreadRunner {
 public:
  explicit FakeThreadRunner(CallLog& log) : log_(log) {}
  bool starts = true;
  bool allocationFails = false;  // raises std::bad_alloc instead
  bool RunThread(const std::function<void()>& body) override;

 private:
  CallLog& log_;
};

// Hands out watches unless told it cannot; keeps the handler of the last one, which a test
// calls as the system would. Each watch logs its start and its end.
class FakeEndSessionWatcher final : public EndSessionWatcher {
 public:
  explicit FakeEndSessionWatcher(CallLog& log) : log_(log) {}
  bool available = true;
  EndSessionHandler handler = nullptr;
  int running = 0;  // watches not yet ended
  // Called as a watch ends, before it logs its end.
  std::function<void()> onEnd;
  std::unique_ptr<EndSessionWatch> Watch(EndSessionHandler endSessionHandler) override;

 private:
  CallLog& log_;
};

struct FakeSessionServices {
  CallLog calls;  // every call but ShowStatus and the frame-metrics ones
  FakeTimerResolution timer{calls};
  FakeStatusConsole console{calls};
  FakeProcessLookup processes{calls};
  FakeCtrlHandler ctrlHandler{calls};
  FakeThreadRunner threads{calls};
  FakeFrameMetrics metrics;
  FakeEndSessionWatcher endSession{calls};

  SessionServices Services() {
    return {timer, console, processes, ctrlHandler, threads, metrics, endSession};
  }
};

}  // namespace gearbox::testing
