// The service framework's status machine: what each handler reports and writes when the
// service's operation succeeds, fails with a code or fails otherwise, against a recording
// control manager and event log.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/tests/recording_event_log.h"
#include "service/service_base.h"
#include "service/testing/recording_status_sink.h"

namespace {

using service::ServiceStatus;

using service::testing::RecordingStatusSink;

enum class Outcome { Succeed, FailWithCode, FailOtherwise };

// A service whose operations end as a test says and count their calls.
class ScriptedService final : public CServiceBase {
 public:
  // The three flags together give the accepted-controls mask 5 that the tests expect: stop (1) and
  // shutdown (4), without pause and continue (2).
  explicit ScriptedService(service::StatusSink& sink)
      : CServiceBase(L"LumoraSvc", true, true, false, sink) {}
  Outcome outcome = Outcome::Succeed;
  uint32_t code = 0;
  std::vector<std::string> calls;

 protected:
  void OnStart(uint32_t, wchar_t**) override { End("start"); }
  void OnStop() override { End("stop"); }
  void OnPause() override { End("pause"); }
  void OnContinue() override { End("continue"); }
  void OnShutdown() override { End("shutdown"); }

 private:
  // Records the call before it may throw, so a failed operation still shows in `calls`. A
  // SystemFailure carries `code`; the runtime_error has none, which sends the handlers down their
  // other failure path.
  void End(const char* operation) {
    calls.emplace_back(operation);
    if (outcome == Outcome::FailWithCode) throw service::SystemFailure(code);
    if (outcome == Outcome::FailOtherwise) throw std::runtime_error("not a system failure");
  }
};

// state, controls accepted, exit code, check point; type 0x10, specific code and wait
// hint 0 in every report.
struct Report {
  // With the service API's state numbers, {3, 5, 0, 1} is stop pending, accepting stop and
  // shutdown, exit code 0, check point 1.
  uint32_t state, controls, exitCode, checkPoint;
};

bool operator==(const Report& report, const ServiceStatus& status) {
  return status.dwServiceType == 0x10 && status.dwCurrentState == report.state &&
         status.dwControlsAccepted == report.controls &&
         status.dwWin32ExitCode == report.exitCode && status.dwCheckPoint == report.checkPoint &&
         status.dwServiceSpecificExitCode == 0 && status.dwWaitHint == 0;
}

class ServiceBaseTest : public ::testing::Test {
 protected:
  // The reports since the last call, compared with `expected`.
  void ExpectReports(const std::vector<Report>& expected) {
    // Stops here when the counts differ, so the loop can't index past the shorter list.
    ASSERT_EQ(sink_.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const ServiceStatus& s = sink_.reports[i];
      EXPECT_TRUE(expected[i] == s)
          << "report " << i << ": state " << s.dwCurrentState << ", controls "
          << s.dwControlsAccepted << ", exit " << s.dwWin32ExitCode << ", check point "
          << s.dwCheckPoint << ", hint " << s.dwWaitHint << ", type " << s.dwServiceType;
    }
    // Makes the next call see new reports only; a test with several phases relies on this.
    sink_.reports.clear();
  }
  // Every entry since the last call: an error entry under the service's name with the
  // strings (name, text).
  void ExpectErrorEntries(const std::vector<std::wstring>& texts) {
    const auto entries = log_.Entries();
    ASSERT_EQ(entries.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
      EXPECT_TRUE(entries[i].wide);
      EXPECT_EQ(entries[i].source, L"LumoraSvc");
      // Type 1 is EVENTLOG_ERROR_TYPE.
      EXPECT_EQ(entries[i].type, 1);
      EXPECT_EQ(entries[i].category, 0);
      EXPECT_EQ(entries[i].identifier, 0u);
      EXPECT_EQ(entries[i].first, L"LumoraSvc");
      EXPECT_EQ(entries[i].second, texts[i]);
    }
    log_.Clear();
  }
  // Brings the service to running and drops the two start reports. Call it while `outcome` is
  // still Succeed; "start" stays in `calls`.
  void Started() {
    service_.HandleStart(0, nullptr);
    sink_.reports.clear();
  }

  // Declared before service_, which keeps a reference to it from construction on; members are
  // destroyed in reverse order, so the sink also outlives the service.
  RecordingStatusSink sink_;
  diagnostics::testing::RecordingEventLog log_;
  ScriptedService service_{sink_};
};

constexpr uint32_t kStopAndShutdown = 5;

TEST_F(ServiceBaseTest, StartReportsRunningWithoutControlsUntilTheStartIsDone) {
  // Before any start the status already reads start pending (2) with the full mask, but nothing
  // has been sent to the sink.
  EXPECT_EQ(service_.Status().dwCurrentState, 2u);
  EXPECT_EQ(service_.Status().dwControlsAccepted, kStopAndShutdown);
  // The handle is only a marker to find again in the sink, so any non-null value would do.
  service_.SetStatusHandle(reinterpret_cast<service::StatusHandle>(0x1234));
  service_.HandleStart(0, nullptr);
  // Both reports say running. The first accepts no controls, so the control manager has none to
  // send until the second one restores the mask.
  ExpectReports({{4, 0, 0, 0}, {4, kStopAndShutdown, 0, 0}});
  EXPECT_EQ(sink_.handles.back(), reinterpret_cast<service::StatusHandle>(0x1234));
  ExpectErrorEntries({});
}

TEST_F(ServiceBaseTest, FailedStartsAreReportedStopped) {
  service_.outcome = Outcome::FailWithCode;
  service_.code = 5;
  service_.HandleStart(0, nullptr);
  // The code 5 appears twice: as the exit code of the stopped report and as eight hex digits in
  // the entry. The mask stays 0 because only a successful start restores it.
  ExpectReports({{4, 0, 0, 0}, {1, 0, 5, 0}});
  ExpectErrorEntries({L"Service Start failed. failed w/err 0x00000005"});

  service_.outcome = Outcome::FailOtherwise;
  service_.HandleStart(0, nullptr);
  // A failure without a code reports exit code 0, so the 5 of the start before does not carry
  // over.
  ExpectReports({{4, 0, 0, 0}, {1, 0, 0, 0}});
  ExpectErrorEntries({L"Service failed to start."});
}

TEST_F(ServiceBaseTest, StopReportsPendingWithTheFirstCheckPointThenStopped) {
  Started();
  service_.HandleControl(1);
  ExpectReports({{3, kStopAndShutdown, 0, 1}, {1, kStopAndShutdown, 0, 0}});
  EXPECT_EQ(service_.calls, (std::vector<std::string>{"start", "stop"}));
}

TEST_F(ServiceBaseTest, FailedStopsGoBackToTheStateBeforeTheStop) {
  Started();
  service_.outcome = Outcome::FailWithCode;
  service_.code = 0x5b4;
  service_.HandleStop();
  // The state before the stop was running (4), so that is reported again. The code goes into the
  // entry only; the exit code stays 0.
  ExpectReports({{3, kStopAndShutdown, 0, 1}, {4, kStopAndShutdown, 0, 0}});
  ExpectErrorEntries({L"Service Stop failed w/err 0x000005b4"});

  service_.outcome = Outcome::FailOtherwise;
  service_.HandleStop();
  // The check point is 2 here: the counter runs on after a failed stop, though the running report
  // between them carried 0.
  ExpectReports({{3, kStopAndShutdown, 0, 2}, {4, kStopAndShutdown, 0, 0}});
  ExpectErrorEntries({L"Service failed to stop."});
}

TEST_F(ServiceBaseTest, PauseAndContinueTakeACheckPointForEveryPendingOrPausedReport) {
  Started();
  // Controls 2 and 3 are pause and continue. HandleControl passes them on although the mask leaves
  // them out.
  service_.HandleControl(2);
  service_.HandleControl(3);
  // Pause pending, paused and continue pending take check points 1, 2 and 3; running carries 0 and
  // takes none.
  ExpectReports({{6, kStopAndShutdown, 0, 1},
                 {7, kStopAndShutdown, 0, 2},
                 {5, kStopAndShutdown, 0, 3},
                 {4, kStopAndShutdown, 0, 0}});

  // Failures: a pause goes back to running, a continue back to paused.
  service_.outcome = Outcome::FailWithCode;
  service_.code = 0xffffffff;
  service_.HandlePause();
  service_.HandleContinue();
  // The failed pause leaves the service running, yet the failed continue after it reports paused
  // (7). The state a failed continue returns to is fixed, unlike that of a failed stop, which is
  // remembered.
  ExpectReports({{6, kStopAndShutdown, 0, 4},
                 {4, kStopAndShutdown, 0, 0},
                 {5, kStopAndShutdown, 0, 5},
                 {7, kStopAndShutdown, 0, 6}});
  ExpectErrorEntries(
      {L"Service Pause failed w/err 0xffffffff", L"Service Continue failed w/err 0xffffffff"});
  service_.outcome = Outcome::FailOtherwise;
  service_.HandlePause();
  service_.HandleContinue();
  ExpectErrorEntries({L"Service failed to pause.", L"Service failed to resume."});
}

TEST_F(ServiceBaseTest, ShutdownReportsStoppedWithoutTheStop) {
  Started();
  service_.HandleControl(5);
  // Shutdown has no pending report, so a single stopped report with check point 0 is all that
  // comes.
  ExpectReports({{1, kStopAndShutdown, 0, 0}});
  EXPECT_EQ(service_.calls, (std::vector<std::string>{"start", "shutdown"}));

  // A failed shutdown changes nothing.
  service_.outcome = Outcome::FailWithCode;
  // 21 is 0x15, the value in the entry below.
  service_.code = 21;
  service_.HandleShutdown();
  service_.outcome = Outcome::FailOtherwise;
  service_.HandleShutdown();
  ExpectReports({});
  ExpectErrorEntries(
      {L"Service Shutdown failed w/err 0x00000015", L"Service failed to shut down."});
}

TEST_F(ServiceBaseTest, InterrogateAndUnknownControlsChangeNothing) {
  Started();
  // 4 is interrogate; the others have no handler here. Neither kind may reach an operation or send
  // a report.
  for (uint32_t control : {0u, 4u, 6u, 0x10u, 0x80u, 0xffffffffu}) service_.HandleControl(control);
  ExpectReports({});
  EXPECT_EQ(service_.calls, (std::vector<std::string>{"start"}));
  // No check point was taken: the next pending report carries the first.
  service_.HandleStop();
  ExpectReports({{3, kStopAndShutdown, 0, 1}, {1, kStopAndShutdown, 0, 0}});
}

TEST_F(ServiceBaseTest, ErrorTextsAreCutToTheirBuffer) {
  // The text starts with the operation, so 300 characters fill the buffer before " failed w/err"
  // is reached. What remains is kServiceErrorChars - 1 characters, with one place kept for the
  // terminator.
  const std::wstring operation(300, L'x');
  service_.LogServiceError(operation.c_str(), 1);
  ASSERT_EQ(log_.Texts().size(), 1u);
  EXPECT_EQ(log_.Texts()[0], operation.substr(0, service::kServiceErrorChars - 1));
}

TEST_F(ServiceBaseTest, EntriesAreDroppedWhenTheSourceCannotBeOpened) {
  // Built after the fixture's log, this one receives the attempt and refuses it.
  diagnostics::testing::RecordingEventLog closed(false);
  service_.outcome = Outcome::FailWithCode;
  service_.HandleStart(0, nullptr);
  // The reports do not depend on the log. `code` is still 0, so even a failure with a code ends
  // with exit code 0.
  ExpectReports({{4, 0, 0, 0}, {1, 0, 0, 0}});
  EXPECT_EQ(closed.Attempts(), 1);
  EXPECT_TRUE(closed.Entries().empty());
}

}  // namespace
