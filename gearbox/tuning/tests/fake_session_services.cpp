// Fake system services for a tuning session.
#include "tuning/tests/fake_session_services.h"

#include <new>
#include <thread>

namespace gearbox::testing {

// Stands in for the system services with answers the test sets in advance. The calls are logged
// before they are answered, so a refused or failing one still shows in the order of events. Only
// the thread runner does real work, running the body on a second thread.
bool FakeTimerResolution::RequestTimerResolution(uint32_t ms) {
  log_.push_back("timer " + std::to_string(ms));
  return granted;
}

bool FakeStatusConsole::InitConsole() {
  log_.push_back("console");
  return available;
}

uint32_t FakeProcessLookup::FindProcessByName(const std::string& name) {
  log_.push_back("find " + name);
  return processId;
}

bool FakeCtrlHandler::RegisterCtrlHandler() {
  log_.push_back("handler");
  return added;
}

bool FakeThreadRunner::RunThread(const std::function<void()>& body) {
  log_.push_back("thread");
  if (allocationFails) throw std::bad_alloc();
  if (!starts) return false;
  std::thread sampling(body);
  // Joining before the return means the body has finished, and its writes are visible, when the
  // caller goes on.
  sampling.join();
  return true;
}

namespace {

class FakeEndSessionWatch final : public EndSessionWatch {
 public:
  FakeEndSessionWatch(FakeEndSessionWatcher& watcher, CallLog& log) : watcher_(watcher), log_(log) {
    ++watcher_.running;
  }
  ~FakeEndSessionWatch() override {
    // Runs while the watch still counts as running; it must not raise, being called from a
    // destructor.
    if (watcher_.onEnd) watcher_.onEnd();
    --watcher_.running;
    log_.push_back("end-session watch ended");
  }
  FakeEndSessionWatch(const FakeEndSessionWatch&) = delete;
  FakeEndSessionWatch& operator=(const FakeEndSessionWatch&) = delete;

 private:
  FakeEndSessionWatcher& watcher_;
  CallLog& log_;
};

}  // namespace

std::unique_ptr<EndSessionWatch> FakeEndSessionWatcher::Watch(EndSessionHandler endSessionHandler) {
  log_.push_back("end-session watch");
  if (!available) return nullptr;
  // Kept only when a watch is made, so a test can call it as the system would.
  handler = endSessionHandler;
  return std::make_unique<FakeEndSessionWatch>(*this, log_);
}

}  // namespace gearbox::testing
