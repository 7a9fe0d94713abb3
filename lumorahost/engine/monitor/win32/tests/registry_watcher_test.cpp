// The registry watcher against the real registry, with the changes made by another
// process (reg.exe): a change reaches NewKoSDKEffectEnum, a change of any value wakes it,
// a change made while it handles the previous one is not lost, a deleted value keeps the
// last selection, a key that does not exist yet is waited for, and the stop's wake is
// handled like a change and ends it.
#include "engine/monitor/win32/registry_watcher.h"

#include <windows.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/engine_state.h"
#include "engine/testing/fake_media_clock.h"
#include "engine/testing/recording_frame_dumps.h"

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

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The watcher's messages, narrow as it writes them.
class MessageLog {
 public:
  bool WaitFor(const std::string& text, size_t count = 1) {
    return log_.WaitForText(Wide(text), count, std::chrono::milliseconds(kPatienceMs));
  }
  void OnText(const std::string& text, std::function<void()> action) {
    log_.OnText(Wide(text), std::move(action));
  }
  Strings Texts() {
    Strings texts;
    for (const std::wstring& text : log_.Texts()) texts.emplace_back(text.begin(), text.end());
    return texts;
  }

 private:
  diagnostics::testing::RecordingEventLog log_;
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

// Every test starts with the effects key holding KoSDKEffectEnum 1, open in the watcher as
// ReadParameters leaves it, the selection 1 applied and no set-up running; and leaves the
// key deleted and the watch ended.
class MonitorRegistryKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KoSDKEffectEnum.store(1);
    NewKoSDKEffectEnum.store(1);
    isKoSDKSetupDone.store(1);
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath);
    kernel::win32::UniqueRegistryKey key;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEffectsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(::RegSetValueExA(key.get(), "KoSDKEffectEnum", 0, REG_DWORD,
                               reinterpret_cast<const BYTE*>(&one), sizeof one),
              ERROR_SUCCESS);
    key.reset();
    OpenKey(KEY_READ);
  }
  void TearDown() override {
    if (started_) Stop();
    watcher_.reset();
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath);
  }

  void OpenKey(REGSAM access) {
    ASSERT_EQ(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEffectsKeyPath, 0, access, hRegistryKey.put()),
              ERROR_SUCCESS);
  }

  // Starts the watch as the service's start does.
  void Start() {
    uint32_t error = 0;
    ASSERT_TRUE(watcher_->Start(*state_, error)) << error;
    started_ = true;
  }
  bool Ended(DWORD patienceMs = kPatienceMs) {
    return watcher_->WaitFor(std::chrono::milliseconds(patienceMs));
  }
  // The service's stop: the signal, then the wake.
  void Stop() {
    watcher_->RequestStop();
    watcher_->Wake();
    EXPECT_TRUE(Ended());
    started_ = false;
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
  diagnostics::testing::DiagnosticModeScope mode_{1};
  engine::testing::FakeMediaClock clock_;
  engine::testing::RecordingFrameDumps dumps_;
  const std::unique_ptr<engine::EngineState> state_ =
      std::make_unique<engine::EngineState>(engine::EngineServices{clock_, dumps_});
  std::unique_ptr<engine::win32::RegistryWatcher> watcher_ =
      std::make_unique<engine::win32::RegistryWatcher>();
  bool started_ = false;
  // The state's words and the watcher's key under the names the watch knows them by.
  std::atomic<uint32_t>& NewKoSDKEffectEnum = state_->NewKoSDKEffectEnum;
  std::atomic<uint32_t>& KoSDKEffectEnum = state_->KoSDKEffectEnum;
  std::atomic<int32_t>& isKoSDKSetupDone = state_->isKoSDKSetupDone;
  kernel::win32::UniqueRegistryKey& hRegistryKey = watcher_->Key();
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
  EXPECT_EQ(watcher_->ChangeEvent().Handle(), nullptr);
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
  EXPECT_TRUE(Eventually([this] { return NewKoSDKEffectEnum.load() == 6; }))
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

const std::string kWaitingForKey =
    "MonitorRegistryKey, SOFTWARE\\Norvane\\Display\\DMFT does not exist yet: waiting for it "
    "to be created.\n";
const std::string kKeyCreated =
    "MonitorRegistryKey, SOFTWARE\\Norvane\\Display\\DMFT was created.\n";

// A service that started before the key existed waits for it (and for the keys above it)
// and then watches it: a selection written later reaches the service.
TEST_F(MonitorRegistryKeyTest, AKeyThatDoesNotExistYetIsWaitedForAndThenWatched) {
  hRegistryKey.reset();
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath);
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Norvane\\Display");
  Start();
  ASSERT_TRUE(log_.WaitFor(kWaitingForKey));
  EXPECT_FALSE(Ended(200));
  // Another key under the same parent wakes the wait, which goes on.
  Reg("add HKLM\\SOFTWARE\\Norvane\\Display\\Other /f");
  Reg("delete HKLM\\SOFTWARE\\Norvane\\Display\\Other /f");
  SetSelection(0x21);
  EXPECT_TRUE(Eventually([this] { return NewKoSDKEffectEnum.load() == 0x21; }))
      << "still " << NewKoSDKEffectEnum.load();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  SetSelection(0x31);
  EXPECT_TRUE(log_.WaitFor(NewSelection(0x31, 0x1, 1)));
  const Strings texts = log_.Texts();
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], kWaitingForKey);
  EXPECT_EQ(texts[1], kKeyCreated);
}

TEST_F(MonitorRegistryKeyTest, AKeyThatExistsButIsNotOpenIsOpenedAtOnce) {
  hRegistryKey.reset();
  Start();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  SetSelection(0x5);
  EXPECT_TRUE(log_.WaitFor(NewSelection(0x5, 0x1, 1)));
  EXPECT_EQ(log_.Texts().front(), kWaitingForKey);
}

TEST_F(MonitorRegistryKeyTest, AStopWhileWaitingForTheKeyEndsIt) {
  hRegistryKey.reset();
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath);
  Start();
  ASSERT_TRUE(log_.WaitFor(kWaitingForKey));
  Stop();
  EXPECT_EQ(log_.Texts(), (Strings{kWaitingForKey, kEnded}));
  EXPECT_EQ(watcher_->ChangeEvent().Handle(), nullptr);
}

TEST_F(MonitorRegistryKeyTest, TheStopsWakeIsHandledLikeAChangeAndTheStopEndsIt) {
  Start();
  ASSERT_TRUE(log_.WaitFor(kMonitoring));
  // The wake alone, without the flag: read once more, and watching goes on.
  watcher_->Wake();
  ASSERT_TRUE(log_.WaitFor(NewSelection(0x1, 0x1, 1)));
  EXPECT_FALSE(Ended(100));
  Stop();
  ExpectStoppedAfter({kMonitoring, kChanged, NewSelection(0x1, 0x1, 1)},
                     {NewSelection(0x1, 0x1, 1)});
  EXPECT_FALSE(hRegistryKey);
  EXPECT_EQ(watcher_->ChangeEvent().Handle(), nullptr);
}

}  // namespace
