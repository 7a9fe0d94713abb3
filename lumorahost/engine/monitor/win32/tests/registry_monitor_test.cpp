// MonitorRegistryKey against the real registry, with the changes made by another
// process (reg.exe): a change reaches NewKoSDKEffectEnum, a change of any value wakes it,
// a change made while it handles the previous one is not lost, a deleted value keeps the
// last selection, a key that is not open ends it at once, and the stop's wake is handled
// like a change and ends it.
#include "engine/monitor/win32/registry_monitor.h"

#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "channel/frame_state.h"
#include "child_process.h"
#include "diagnostics/event_log.h"
#include "diagnostics/log_message.h"
#include "engine/config/effect_parameters.h"
#include "engine/config/win32/read_parameters.h"
#include "engine/monitor/win32/registry_change_event.h"
#include "engine/setup/setup_thread.h"
#include "os/win32/unique_handle.h"

namespace {

using Strings = std::vector<std::string>;

constexpr char kEffectsKeyPath[] = "SOFTWARE\\Norvane\\Display\\DMFT";
constexpr char kRegKey[] = "HKLM\\SOFTWARE\\Norvane\\Display\\DMFT";
constexpr DWORD kPatienceMs = 5000;

const std::string kMonitoring =
    "\tMonitorRegistryKey, Monitoring KoSDKEffectEnum registry key change...\n";
const std::string kChanged = "MonitorRegistryKey, Registry key changed.\n";
const std::string kEnded = "MonitorRegistryKey existing...\n";

std::string NewSelection(uint32_t value, uint32_t old, int done) {
  char text[128];
  std::snprintf(text, sizeof text,
                "MonitorRegistryKey, New KoSDKEffectEnum=0x%x. Old KoSDKEffectEnum=0x%x. "
                "isKoSDKSetupDone=%d\n",
                value, old, done);
  return text;
}

// The messages, in order, with a way to wait for one and to act, on the writing thread,
// when one is written.
class MessageLog final : public diagnostics::EventLogWriter {
 public:
  MessageLog() { diagnostics::UseEventLog(this); }
  ~MessageLog() { diagnostics::UseEventLog(nullptr); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  bool WriteNarrow(const char*, const diagnostics::EventEntry<char>& entry) override {
    std::function<void()> action;
    {
      const std::lock_guard lock(mutex_);
      texts_.emplace_back(entry.second);
      if (entry.second == actionText_) action = std::exchange(action_, nullptr);
    }
    written_.notify_all();
    if (action) action();
    return true;
  }
  bool WriteWide(const wchar_t*, const diagnostics::EventEntry<wchar_t>&) override { return true; }

  // Runs `action` once, when `text` is written.
  void OnText(const std::string& text, std::function<void()> action) {
    const std::lock_guard lock(mutex_);
    actionText_ = text;
    action_ = std::move(action);
  }
  // Whether `text` has been written `count` times within the test's patience.
  bool WaitFor(const std::string& text, size_t count = 1) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, std::chrono::milliseconds(kPatienceMs), [&] {
      return static_cast<size_t>(std::count(texts_.begin(), texts_.end(), text)) >= count;
    });
  }
  Strings Texts() {
    const std::lock_guard lock(mutex_);
    return texts_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable written_;
  Strings texts_;
  std::string actionText_;
  std::function<void()> action_;
};

// Runs reg.exe as another process with `arguments` for the effects key.
void Reg(const std::string& arguments) {
  const wine_testing::ChildResult result = wine_testing::RunChild("reg.exe " + arguments);
  ASSERT_TRUE(result.started) << "reg.exe did not start: " << result.startError;
  ASSERT_EQ(result.exitCode, 0u) << "reg.exe " << arguments << "\n" << result.out << result.err;
}

void SetSelection(uint32_t value) {
  Reg(std::string("add ") + kRegKey + " /v KoSDKEffectEnum /t REG_DWORD /d " +
      std::to_string(value) + " /f");
}

bool Eventually(const std::function<bool()>& condition) {
  for (DWORD waited = 0; waited < kPatienceMs; waited += 5) {
    if (condition()) return true;
    ::Sleep(5);
  }
  return condition();
}

// Every test starts with the effects key holding KoSDKEffectEnum 1, open in hRegistryKey as
// ReadParameters leaves it, the selection 1 applied and no set-up running; and leaves the
// key deleted and the monitor ended.
class MonitorRegistryKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config::ResetEffectConfiguration();
    channel::ResetFrameState();
    KoSDKEffectEnum.store(1);
    NewKoSDKEffectEnum.store(1);
    isKoSDKSetupDone.store(1);
    DiagnosticMode.store(1);
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath);
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEffectsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(::RegSetValueExA(key, "KoSDKEffectEnum", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
    OpenKey(KEY_READ);
  }
  void TearDown() override {
    if (thread_) Stop();
    hRegistryKey.reset();
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath);
    DiagnosticMode.store(0);
    channel::ResetFrameState();
    config::ResetEffectConfiguration();
  }

  static void OpenKey(REGSAM access) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEffectsKeyPath, 0, access, &key), ERROR_SUCCESS);
    hRegistryKey.reset(key);
  }

  // Starts the monitor as the service's start does.
  void Start() {
    thread_.reset(::CreateThread(nullptr, 0, MonitorRegistryKey, nullptr, 0, nullptr));
    ASSERT_TRUE(thread_);
  }
  bool Ended(DWORD patienceMs = kPatienceMs) {
    return ::WaitForSingleObject(thread_.get(), patienceMs) == WAIT_OBJECT_0;
  }
  // The service's stop: the flag, then the wake.
  void Stop() {
    channel::Frame.isServiceStopping.store(1);
    hRegistryChangeEvent.Set();
    EXPECT_TRUE(Ended());
    thread_.reset();
  }
  // The messages after a stop: `before`, then, when the stop's wake found the monitor
  // waiting, one more key change with the messages of its reading (`wake`), then the
  // end. A monitor that finds the flag set before it waits again ends without a wake;
  // both are right, and which one happens is a matter of timing.
  void ExpectStoppedAfter(const Strings& before, const Strings& wake) {
    Strings quiet = before;
    quiet.push_back(kEnded);
    Strings woken = before;
    woken.push_back(kChanged);
    woken.insert(woken.end(), wake.begin(), wake.end());
    woken.push_back(kEnded);
    EXPECT_THAT(log_.Texts(), ::testing::AnyOf(::testing::Eq(quiet), ::testing::Eq(woken)));
  }

  MessageLog log_;
  kernel::win32::UniqueKernelHandle thread_;
};

TEST_F(MonitorRegistryKeyTest, AChangeByAnotherProcessReachesTheRequestedSelection) {
  Start();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  SetSelection(0x101);
  EXPECT_TRUE(log_.WaitFor(NewSelection(0x101, 0x1, 1)));
  EXPECT_EQ(NewKoSDKEffectEnum.load(), 0x101u);
  Stop();
  ExpectStoppedAfter({kMonitoring, kChanged, NewSelection(0x101, 0x1, 1)},
                     {NewSelection(0x101, 0x1, 1)});
  EXPECT_FALSE(hRegistryKey);
  EXPECT_EQ(hRegistryChangeEvent.Handle(), nullptr);
}

TEST_F(MonitorRegistryKeyTest, AChangeOfAnyValueOfTheKeyReadsTheSelectionAgain) {
  Start();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  isKoSDKSetupDone.store(0);
  Reg(std::string("add ") + kRegKey + " /v kelpie_Dbg /t REG_DWORD /d 7 /f");
  EXPECT_TRUE(log_.WaitFor(NewSelection(0x1, 0x1, 0)));
  EXPECT_EQ(NewKoSDKEffectEnum.load(), 1u);
}

TEST_F(MonitorRegistryKeyTest, AChangeWhileTheLastOneIsHandledIsNotLost) {
  // Made by another process right after the monitor has read 5: on the monitor's thread,
  // from inside its message.
  log_.OnText(NewSelection(0x5, 0x1, 1), [] { SetSelection(6); });
  Start();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  SetSelection(5);
  EXPECT_TRUE(Eventually([] { return NewKoSDKEffectEnum.load() == 6; }))
      << "still " << NewKoSDKEffectEnum.load();
}

TEST_F(MonitorRegistryKeyTest, ADeletedValueKeepsTheLastSelection) {
  Start();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  SetSelection(9);
  ASSERT_TRUE(log_.WaitFor(NewSelection(0x9, 0x1, 1)));
  Reg(std::string("delete ") + kRegKey + " /v KoSDKEffectEnum /f");
  ASSERT_TRUE(log_.WaitFor(kChanged, 2));
  Stop();
  EXPECT_EQ(NewKoSDKEffectEnum.load(), 9u);
  ExpectStoppedAfter({kMonitoring, kChanged, NewSelection(0x9, 0x1, 1), kChanged}, {});
}

TEST_F(MonitorRegistryKeyTest, AKeyThatIsNotOpenEndsItAtOnce) {
  hRegistryKey.reset();
  Start();
  EXPECT_TRUE(Ended());
  thread_.reset();
  EXPECT_EQ(log_.Texts(),
            (Strings{"MonitorRegistryKey, The registry key is not open... error! please check!\n",
                     kEnded}));
  EXPECT_EQ(hRegistryChangeEvent.Handle(), nullptr);
}

TEST_F(MonitorRegistryKeyTest, TheStopsWakeIsHandledLikeAChangeAndTheStopEndsIt) {
  Start();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  // The wake alone, without the flag: read once more, and watching goes on.
  hRegistryChangeEvent.Set();
  ASSERT_TRUE(log_.WaitFor(NewSelection(0x1, 0x1, 1)));
  EXPECT_FALSE(Ended(100));
  Stop();
  ExpectStoppedAfter({kMonitoring, kChanged, NewSelection(0x1, 0x1, 1)},
                     {NewSelection(0x1, 0x1, 1)});
  EXPECT_FALSE(hRegistryKey);
  EXPECT_EQ(hRegistryChangeEvent.Handle(), nullptr);
}

}  // namespace
