// The removal's steps over an installed service whose answers follow a script: the cases
// the control manager shows only on Windows, or only by chance (a start that never ends,
// a stop that fails, refusals), as well as the ordinary ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "entry/service_removal.h"

namespace {

using service::kAcceptShutdown;
using service::kAcceptStop;
using service::kStatePaused;
using service::kStateRunning;
using service::kStateStartPending;
using service::kStateStopped;
using service::kStateStopPending;

// Runs entry::StopAndDelete against a service that exists only as a script, and checks its return
// code, its text, whether the service was deleted and how long it paused. Each row of the table
// pairs a Script with those four results, and the loop builds a new ScriptedService for it. Query
// and Stop both take the state from Current(), which follows the phases by the clock until Stop
// gets past its state checks, and the script's stop settings after that. The clock moves only in
// Pause, so a 30 s wait takes no real time and its total is exact.
constexpr uint32_t kNever = std::numeric_limits<uint32_t>::max();

// What the status shows from `fromMs` of the removal's clock on.
struct Phase {
  // A phase has no end of its own: it holds until a later entry of the list has begun.
  uint32_t fromMs;
  uint32_t state;
  uint32_t controls;
};

struct Script {
  // Must not be empty, because Current() starts from front(), and must be in ascending order of
  // fromMs, because the last entry already begun wins.
  std::vector<Phase> phases;           // until a stop is taken or refused; the first from 0
  uint32_t stopRefusal = 0;            // the answer to a stop the status accepts; 0: taken
  uint32_t stopPendingMs = 0;          // a stop taken shows stop pending this long,
  uint32_t afterStop = kStateStopped;  // then this state (also at once after a refusal)
  // Set together with refusedFromQuery: a refusal left at 0 would make Query report success
  // without filling the status.
  uint32_t queryRefusal = 0;           // refuses every look at the status from the
  uint32_t refusedFromQuery = kNever;  // n-th on (1 the first)
  uint32_t deleteRefusal = 0;
};

// The service of a script. The removal's pauses are its clock; a stop is answered as the
// control manager answers it in the state of that moment.
class ScriptedService final : public entry::InstalledService {
 public:
  explicit ScriptedService(const Script& script) : script_(script) {}

  uint32_t Query(service::ServiceStatus& status) override {
    // Counted before the comparison, so the first look is number 1. With refusedFromQuery = 3 and
    // a service that is starting, the looks at 0 ms and 1000 ms are answered and the one at 2000
    // ms fails, which is why that row expects 2000 ms of waiting. A refused look leaves `status`
    // untouched.
    if (++queries_ >= script_.refusedFromQuery) return script_.queryRefusal;
    const Phase now = Current();
    // Clears the fields that no script sets, so nothing from an earlier look stays in a status the
    // caller uses again.
    status = service::ServiceStatus{};
    status.dwCurrentState = now.state;
    status.dwControlsAccepted = now.controls;
    return 0;
  }

  uint32_t Stop() override {
    const Phase now = Current();
    // The state is checked before the accepted controls. The stopped and pending phases of the
    // table accept no control, so with the order reversed they would all answer 1052 instead of
    // their own codes.
    if (now.state == kStateStopped) return 1062;  // ERROR_SERVICE_NOT_ACTIVE
    if (now.state == kStateStartPending || now.state == kStateStopPending) {
      return entry::kErrorServiceCannotAcceptControl;
    }
    if ((now.controls & kAcceptStop) == 0) return 1052;  // ERROR_INVALID_SERVICE_CONTROL
    // Noted for a refused stop too, so that Current() leaves the phases and shows afterStop. That
    // is how the row refused with 1062 finds the service stopped at the next look, while the row
    // refused with 5 still finds it running.
    stoppedAt_ = clockMs_;
    return script_.stopRefusal;
  }

  uint32_t Delete() override {
    if (script_.deleteRefusal == 0) deleted = true;
    return script_.deleteRefusal;
  }

  void Pause(uint32_t milliseconds) override { clockMs_ += milliseconds; }

  uint32_t ClockMs() const { return clockMs_; }
  bool deleted = false;

 private:
  Phase Current() const {
    if (stoppedAt_ != kNever) {
      // The clock never runs backwards, so the unsigned difference cannot wrap. With a stop at 0
      // ms and stopPendingMs = 2500, the looks at 1000 and 2000 ms show stop pending and the one
      // at 3000 ms shows afterStop. A stopPendingMs of 0 is never pending.
      const bool pending =
          script_.stopRefusal == 0 && clockMs_ - stoppedAt_ < script_.stopPendingMs;
      return pending ? Phase{0, kStateStopPending, 0}
                     : Phase{0, script_.afterStop, kAcceptStop | kAcceptShutdown};
    }
    Phase now = script_.phases.front();
    for (const Phase& phase : script_.phases) {
      // No break here: later entries overwrite earlier ones. With phases from 0 and 4500, a look
      // at 4000 ms gets the first and one at 5000 ms the second.
      if (phase.fromMs <= clockMs_) now = phase;
    }
    return now;
  }

  // A reference, so the script must outlive this object; in the test it belongs to the table,
  // which outlives the loop.
  const Script& script_;
  uint32_t clockMs_ = 0;
  uint32_t queries_ = 0;
  // kNever marks that no stop has got through yet; 0 would not do, since a stop at clock 0 is an
  // ordinary case.
  uint32_t stoppedAt_ = kNever;
};

constexpr uint32_t kStopAndShutdown = kAcceptStop | kAcceptShutdown;
constexpr Phase kStopped{0, kStateStopped, 0};
constexpr Phase kRunning{0, kStateRunning, kStopAndShutdown};
// lumorahost while its start works: shown running, taking no control.
constexpr Phase kStarting{0, kStateRunning, 0};

constexpr wchar_t kWaitForStart[] =
    L"LumoraSvc is starting; waiting up to 30 s for its start to end.\n";
// One dot stands for one second of waiting: even a service that stops at once costs a pause of
// 1000 ms before it is seen stopped.
constexpr wchar_t kStoppedAtOnce[] = L"Stopping LumoraSvc.\nLumoraSvc is stopped.\n";
constexpr wchar_t kRemoved[] = L"LumoraSvc is removed.\n";

struct Case {
  const char* name;
  Script script;
  std::wstring out;
  uint32_t code;
  bool deleted;
  // Compared exactly. The looks come a second apart, so a start that ends at 4500 ms is noticed at
  // 5000, and the second spent on the stop makes 6000.
  uint32_t waitedMs;  // the removal's pauses in all
};

TEST(ServiceRemoval, DeletesOnlyAStoppedServiceAndSaysHowItStands) {
  // Script fields that a row leaves out keep their defaults: the stop is taken and ends at once in
  // stopped, no look is refused, and the deletion succeeds.
  const Case cases[] = {
      {"not running", {.phases = {kStopped}}, kRemoved, 0, true, 0},
      {"running, stopped at once",
       {.phases = {kRunning}},
       std::wstring(kStoppedAtOnce) + kRemoved,
       0,
       true,
       1000},
      {"running, a dot for each further second of stop pending",
       {.phases = {kRunning}, .stopPendingMs = 2500},
       std::wstring(L"Stopping LumoraSvc...\nLumoraSvc is stopped.\n") + kRemoved,
       0,
       true,
       3000},
      {"starting (running, no control taken) until 4.5 s: the stop waits for the start",
       {.phases = {kStarting, {4500, kStateRunning, kStopAndShutdown}}},
       std::wstring(kWaitForStart) + kStoppedAtOnce + kRemoved,
       0,
       true,
       6000},
      {"start pending until 2 s",
       {.phases = {{0, kStateStartPending, 0}, {2000, kStateRunning, kStopAndShutdown}}},
       std::wstring(kWaitForStart) + kStoppedAtOnce + kRemoved,
       0,
       true,
       3000},
      {"a start that ends at the bound's last look",
       {.phases = {kStarting, {30000, kStateRunning, kStopAndShutdown}}},
       std::wstring(kWaitForStart) + kStoppedAtOnce + kRemoved,
       0,
       true,
       31000},
      {"a start that fails while the removal waits: nothing to stop",
       {.phases = {kStarting, {3000, kStateStopped, 0}}},
       std::wstring(kWaitForStart) + kRemoved,
       0,
       true,
       3000},
      {"a start that does not end within 30 s",
       {.phases = {kStarting}},
       std::wstring(kWaitForStart) + L"LumoraSvc is not removed: it is still starting.\n",
       entry::kErrorServiceCannotAcceptControl,
       false,
       30000},
      {"start pending for ever",
       {.phases = {{0, kStateStartPending, 0}}},
       std::wstring(kWaitForStart) + L"LumoraSvc is not removed: it is still starting.\n",
       entry::kErrorServiceCannotAcceptControl,
       false,
       30000},
      {"another's stop in progress, ending stopped",
       {.phases = {{0, kStateStopPending, 0}, {1500, kStateStopped, 0}}},
       std::wstring(L"LumoraSvc is stopping; waiting up to 30 s for its stop to end.\n") + kRemoved,
       0,
       true,
       2000},
      {"another's stop that never ends",
       {.phases = {{0, kStateStopPending, 0}}},
       L"LumoraSvc is stopping; waiting up to 30 s for its stop to end.\n"
       L"LumoraSvc is not removed: it is still stopping.\n",
       entry::kErrorServiceCannotAcceptControl,
       false,
       30000},
      {"a stop that fails: the service goes back to running",
       {.phases = {kRunning}, .stopPendingMs = 1500, .afterStop = kStateRunning},
       L"Stopping LumoraSvc..\nLumoraSvc failed to stop.\n"
       L"LumoraSvc is not removed: it is still running.\n",
       entry::kErrorTimeout,
       false,
       2000},
      {"a stop that fails on a paused service",
       {.phases = {{0, kStatePaused, kStopAndShutdown}}, .afterStop = kStatePaused},
       L"Stopping LumoraSvc.\nLumoraSvc failed to stop.\nLumoraSvc is not removed: it is paused.\n",
       entry::kErrorTimeout,
       false,
       1000},
      {"a stop refused while the service runs",
       {.phases = {kRunning}, .stopRefusal = 5, .afterStop = kStateRunning},
       L"ControlService failed w/err 0x00000005\n"
       L"LumoraSvc is not removed: it is still running.\n",
       5,
       false,
       0},
      {"a stop refused by a service that has just stopped by itself",
       {.phases = {kRunning}, .stopRefusal = 1062, .afterStop = kStateStopped},
       kRemoved,
       0,
       true,
       0},
      {"a deletion refused",
       {.phases = {kStopped}, .deleteRefusal = 1072},
       L"DeleteService failed w/err 0x00000430\n",
       1072,
       false,
       0},
      {"a deletion refused after the stop",
       {.phases = {kRunning}, .deleteRefusal = 1072},
       std::wstring(kStoppedAtOnce) + L"DeleteService failed w/err 0x00000430\n",
       1072,
       false,
       1000},
      {"the status cannot be read",
       {.phases = {kRunning}, .queryRefusal = 6, .refusedFromQuery = 1},
       L"QueryServiceStatus failed w/err 0x00000006\n",
       6,
       false,
       0},
      {"the status cannot be read while the start is waited for",
       {.phases = {kStarting}, .queryRefusal = 6, .refusedFromQuery = 3},
       std::wstring(kWaitForStart) + L"QueryServiceStatus failed w/err 0x00000006\n",
       6,
       false,
       2000},
      {"the status cannot be read while the service stops",
       {.phases = {kRunning}, .stopPendingMs = 5000, .queryRefusal = 6, .refusedFromQuery = 3},
       L"Stopping LumoraSvc..\nQueryServiceStatus failed w/err 0x00000006\n",
       6,
       false,
       2000},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same expectation lines.
    SCOPED_TRACE(c.name);
    ScriptedService scripted(c.script);
    std::wostringstream out;
    // This call performs the removal, so it has to come before the checks of text, deletion and
    // clock. EXPECT rather than ASSERT lets the remaining checks and rows run after a mismatch.
    EXPECT_EQ(entry::StopAndDelete(scripted, L"LumoraSvc", out), c.code);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(scripted.deleted, c.deleted);
    EXPECT_EQ(scripted.ClockMs(), c.waitedMs);
  }
}

}  // namespace
