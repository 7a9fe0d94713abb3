// lumorahost.exe as an operator meets it under Wine: its resources, the
// installer's cases with their messages and exit codes, the registration the control
// manager and the registry hold, the removal of a service whose start is held or whose
// stop fails, and the service started by the control manager answering a DMFT and
// dmft-sim through changes of selection, stops, restarts, a held region and a GPU that is
// missing or lost.
#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "channel/dmft_channel.h"
#include "child_process.h"
#include "console_program.h"
#include "entry/command_line.h"
#include "entry/win32/installer.h"
#include "koexp_standin_faults.h"
#include "machine_registry.h"
#include "os/win32/unique_handle.h"
#include "process_list.h"
#include "win32/named_channel.h"

namespace {

using kernel::win32::UniqueKernelHandle;
using kernel::win32::UniqueModule;
using kernel::win32::UniqueServiceHandle;
using wine_testing::ChildResult;
using wine_testing::RunChild;

std::string Executable() { return wine_testing::ProgramFolder() + "lumorahost.exe"; }
ChildResult Lumorahost(const std::string& arguments) {
  return RunChild("\"" + Executable() + "\" " + arguments);
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The state the control manager gives for `service`, 0 when it cannot say.
DWORD StateOf(SC_HANDLE service) {
  SERVICE_STATUS status{};
  return ::QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
}

// Waits up to 30 s for `service` to leave `state`.
void WaitWhile(SC_HANDLE service, DWORD state) {
  for (int waited = 0; waited < 30000 && StateOf(service) == state; waited += 100) ::Sleep(100);
}

// Removes the service and its sources, whatever state an earlier test left, and waits for
// the service's process to end: a process that outlives its stop would hold the channel
// and the one-instance marker for every later test. The service shows itself running
// while its start still works and takes no stop until the start is done, and one deleted
// while it runs keeps running: so the stop is asked for until it is taken, and waited for
// before the deletion.
void Uninstall() {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return;
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_STOP | SERVICE_QUERY_STATUS | DELETE));
  if (service) {
    WaitWhile(service.get(), SERVICE_START_PENDING);
    SERVICE_STATUS status{};
    for (int waited = 0; waited < 30000 && StateOf(service.get()) == SERVICE_RUNNING &&
                         !::ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
         waited += 100) {
      ::Sleep(100);
    }
    WaitWhile(service.get(), SERVICE_STOP_PENDING);
    ::DeleteService(service.get());
  }
  for (const wchar_t* source : entry::win32::kEventSources) {
    ::RegDeleteKeyW(HKEY_LOCAL_MACHINE,
                    (std::wstring(entry::win32::kEventLogKey) + source).c_str());
  }
  for (const wchar_t* program : {L"lumorahost.exe", L"scripted-service.exe"}) {
    EXPECT_EQ(wine_testing::EndProcessesNamed(program, 30000), 0)
        << "a service process was still running 30 s after its stop";
  }
}

class LumorahostTest : public ::testing::Test {
 protected:
  LumorahostTest() { Uninstall(); }
  ~LumorahostTest() override { Uninstall(); }
};

TEST(LumorahostImage, EntriesReadAsTheirTwoStringsAndTheVersionIsSet) {
  UniqueModule module(
      ::LoadLibraryExW(Wide(Executable()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
  ASSERT_TRUE(module) << ::GetLastError();
  DWORD_PTR strings[] = {reinterpret_cast<DWORD_PTR>(L"Lumora Service"),
                         reinterpret_cast<DWORD_PTR>(L"Server: Unknown cmd type, 7.")};
  wchar_t text[256] = {};
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module.get(), 0, 0, text,
      static_cast<DWORD>(std::size(text)), reinterpret_cast<va_list*>(strings));
  module.reset();
  ASSERT_GT(length, 0u) << ::GetLastError();
  EXPECT_EQ(std::wstring(text), L"Lumora Service: Server: Unknown cmd type, 7.\r\n");

  const std::wstring path = Wide(Executable());
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  // The project's version, in the fixed part and in words.
  const std::string version = LUMORA_VERSION;
  const unsigned major = std::stoul(version),
                 minor = std::stoul(version.substr(version.find('.') + 1));
  EXPECT_EQ(fixed->dwFileVersionMS, (major << 16) | minor);
  wchar_t* words = nullptr;
  UINT wordsSize = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&words), &wordsSize));
  EXPECT_EQ(std::wstring(words), Wide(version) + L".0");
  wchar_t* product = nullptr;
  UINT productSize = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                               reinterpret_cast<void**>(&product), &productSize));
  EXPECT_EQ(std::wstring(product), L"Lumora");
}

TEST_F(LumorahostTest, SwitchesThatAreNotInstallOrRemoveEndSilently) {
  for (const char* arguments : {"-start", "/", "-installx"}) {
    const ChildResult result = Lumorahost(arguments);
    EXPECT_EQ(result.exitCode, 0u) << arguments;
    EXPECT_EQ(result.out, "") << arguments;
  }
}

constexpr char kEffectsKey[] = "SOFTWARE\\Norvane\\Display\\DMFT";

// A REG_DWORD of the effects key; nothing when it is missing.
std::optional<DWORD> EffectsValue(const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (::RegGetValueA(HKEY_LOCAL_MACHINE, kEffectsKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

// The install leaves the effects key with the selection and kelpie_Dbg at 0 where they are
// missing, and keeps values that are there.
TEST_F(LumorahostTest, InstallMakesTheEffectsKeyAndKeepsItsValues) {
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey);
  ASSERT_EQ(Lumorahost("-install").exitCode, 0u);
  EXPECT_EQ(EffectsValue("KoSDKEffectEnum"), std::optional<DWORD>(0));
  EXPECT_EQ(EffectsValue("kelpie_Dbg"), std::optional<DWORD>(0));
  ASSERT_EQ(Lumorahost("-remove").exitCode, 0u);

  ASSERT_TRUE(wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", 0x21));
  ::RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, kEffectsKey, "kelpie_Dbg");
  ASSERT_EQ(Lumorahost("-install").exitCode, 0u);
  EXPECT_EQ(EffectsValue("KoSDKEffectEnum"), std::optional<DWORD>(0x21));
  EXPECT_EQ(EffectsValue("kelpie_Dbg"), std::optional<DWORD>(0));
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey);
}

TEST_F(LumorahostTest, InstallRegistersTheServiceAndItsEventSources) {
  const ChildResult install = Lumorahost("/INSTALL");
  EXPECT_EQ(install.exitCode, 0u) << install.out;
  // Wine refuses the flag that applies recovery to failures with an exit code (124);
  // Windows takes it and prints only the last line.
  EXPECT_EQ(install.out,
            "ChangeServiceConfig2 failed w/err 0x0000007c\n"
            "LumoraSvc is installed.\n");

  UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  UniqueServiceHandle service(::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_QUERY_CONFIG));
  ASSERT_TRUE(service);
  DWORD needed = 0;
  ::QueryServiceConfigW(service.get(), nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data());
  ASSERT_TRUE(::QueryServiceConfigW(service.get(), config, needed, &needed));
  EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
  EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
  EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
  EXPECT_EQ(std::wstring(config->lpBinaryPathName), L"\"" + Wide(Executable()) + L"\"");
  EXPECT_EQ(std::wstring(config->lpServiceStartName), L"NT AUTHORITY\\LocalService");
  EXPECT_EQ(std::wstring(config->lpDisplayName), L"Lumora Svc");
  service.reset();
  manager.reset();

  for (const wchar_t* source : entry::win32::kEventSources) {
    const std::wstring key = std::wstring(entry::win32::kEventLogKey) + source;
    wchar_t file[MAX_PATH] = {};
    DWORD fileSize = sizeof file;
    EXPECT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"EventMessageFile",
                             RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, file, &fileSize),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(file), Wide(Executable()));
    DWORD types = 0;
    DWORD typesSize = sizeof types;
    EXPECT_EQ(::RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"TypesSupported", RRF_RT_REG_DWORD,
                             nullptr, &types, &typesSize),
              ERROR_SUCCESS);
    EXPECT_EQ(types, 7u);
  }

  // A second install fails with the control manager's code, as its exit code too.
  const ChildResult again = Lumorahost("-install");
  EXPECT_EQ(again.exitCode, 1073u);
  EXPECT_EQ(again.out, "CreateService failed w/err 0x00000431\n");

  // Removing a service that does not run prints no stopping lines; the sources go too.
  const ChildResult remove = Lumorahost("-remove");
  EXPECT_EQ(remove.exitCode, 0u);
  EXPECT_EQ(remove.out, "LumoraSvc is removed.\n");
  for (const wchar_t* source : entry::win32::kEventSources) {
    HKEY key = nullptr;
    EXPECT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                              (std::wstring(entry::win32::kEventLogKey) + source).c_str(), 0,
                              KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
  }
  const ChildResult removeAgain = Lumorahost("/Remove");
  EXPECT_EQ(removeAgain.exitCode, 1060u);
  EXPECT_EQ(removeAgain.out, "OpenService failed w/err 0x00000424\n");
}

// What the installer hands the control manager for recovery, since Wine keeps none of it.
class RecordingConfigWriter final : public entry::win32::ServiceConfigWriter {
 public:
  bool Write(SC_HANDLE, DWORD level, void* info) override {
    if (level == SERVICE_CONFIG_FAILURE_ACTIONS) {
      const auto* failure = static_cast<const SERVICE_FAILURE_ACTIONSW*>(info);
      resetPeriod = failure->dwResetPeriod;
      actions.assign(failure->lpsaActions, failure->lpsaActions + failure->cActions);
    } else if (level == SERVICE_CONFIG_FAILURE_ACTIONS_FLAG) {
      ++flagCalls;
      flag =
          static_cast<const SERVICE_FAILURE_ACTIONS_FLAG*>(info)->fFailureActionsOnNonCrashFailures;
    }
    return true;
  }

  DWORD resetPeriod = 0;
  std::vector<SC_ACTION> actions;
  int flagCalls = 0;
  BOOL flag = FALSE;
};

TEST_F(LumorahostTest, RecoveryRestartsAFewTimesADayAlsoAfterFailedStartsAndStops) {
  RecordingConfigWriter recorded;
  std::wostringstream out;
  ASSERT_EQ(entry::win32::InstallService(recorded, entry::win32::SystemEventSources(), out), 0u);
  EXPECT_EQ(out.str(), L"LumoraSvc is installed.\n");
  EXPECT_EQ(recorded.resetPeriod, 86400u);
  ASSERT_EQ(recorded.actions.size(), 3u);
  const DWORD delays[] = {5000, 30000, 60000};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(recorded.actions[i].Type, SC_ACTION_RESTART);
    EXPECT_EQ(recorded.actions[i].Delay, delays[i]);
  }
  EXPECT_EQ(recorded.flagCalls, 1);
  EXPECT_TRUE(recorded.flag);
  std::wostringstream removal;
  EXPECT_EQ(entry::win32::RemoveService(entry::win32::SystemEventSources(), removal), 0u);
}

// Event sources that refuse the registrations and removals a test names, as a registry
// the installer may not write would; the others are recorded only.
class RefusingEventSources final : public entry::win32::EventSources {
 public:
  RefusingEventSources(std::map<std::wstring, uint32_t> registrationRefusals,
                       std::map<std::wstring, uint32_t> removalRefusals)
      : registrationRefusals_(std::move(registrationRefusals)),
        removalRefusals_(std::move(removalRefusals)) {}

  uint32_t Register(const wchar_t* source, const wchar_t* messageFile) override {
    messageFiles[source] = messageFile;
    const auto refusal = registrationRefusals_.find(source);
    return refusal == registrationRefusals_.end() ? 0 : refusal->second;
  }
  uint32_t Unregister(const wchar_t* source) override {
    const auto refusal = removalRefusals_.find(source);
    return refusal == removalRefusals_.end() ? 0 : refusal->second;
  }

  std::map<std::wstring, std::wstring> messageFiles;

 private:
  std::map<std::wstring, uint32_t> registrationRefusals_;
  std::map<std::wstring, uint32_t> removalRefusals_;
};

// Without its sources Event Viewer shows the service's entries without their text: such
// an install fails with the refusal's code, though the service is registered. A source
// that cannot be removed is only reported.
TEST_F(LumorahostTest, AnInstallWhoseEventSourceIsRefusedFailsWithTheRefusalsCode) {
  constexpr wchar_t kIncomplete[] =
      L"LumoraSvc is installed, but its event sources are incomplete: Event Viewer shows "
      L"their entries without text.\n";
  struct Case {
    std::map<std::wstring, uint32_t> registrationRefusals;
    std::map<std::wstring, uint32_t> removalRefusals;
    uint32_t installCode;
    std::wstring install;
    std::wstring removal;
  };
  const Case cases[] = {
      {{{L"Lumora Service", ERROR_ACCESS_DENIED}},
       {},
       ERROR_ACCESS_DENIED,
       std::wstring(L"RegisterEventSource failed w/err 0x00000005\n") + kIncomplete,
       L"LumoraSvc is removed.\n"},
      {{{L"LumoraSvc", ERROR_NO_SYSTEM_RESOURCES}},
       {},
       ERROR_NO_SYSTEM_RESOURCES,
       std::wstring(L"RegisterEventSource failed w/err 0x000005aa\n") + kIncomplete,
       L"LumoraSvc is removed.\n"},
      // The first refusal's code.
      {{{L"Lumora Service", ERROR_ACCESS_DENIED}, {L"LumoraSvc", ERROR_NO_SYSTEM_RESOURCES}},
       {},
       ERROR_ACCESS_DENIED,
       std::wstring(L"RegisterEventSource failed w/err 0x00000005\n"
                    L"RegisterEventSource failed w/err 0x000005aa\n") +
           kIncomplete,
       L"LumoraSvc is removed.\n"},
      {{},
       {{L"LumoraSvc", ERROR_ACCESS_DENIED}},
       0,
       L"LumoraSvc is installed.\n",
       L"UnregisterEventSource failed w/err 0x00000005\nLumoraSvc is removed.\n"},
  };
  const std::wstring self =
      Wide(wine_testing::ProgramFolder()) + L"lumorahost_entry_win32_test.exe";
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.install));
    RecordingConfigWriter recorded;
    RefusingEventSources sources(c.registrationRefusals, c.removalRefusals);
    std::wostringstream install;
    EXPECT_EQ(entry::win32::InstallService(recorded, sources, install), c.installCode);
    EXPECT_EQ(install.str(), c.install);
    // Every source is tried, with the executable as its message file.
    EXPECT_EQ(sources.messageFiles.size(), std::size(entry::win32::kEventSources));
    for (const auto& [source, file] : sources.messageFiles) EXPECT_EQ(file, self);

    std::wostringstream removal;
    EXPECT_EQ(entry::win32::RemoveService(sources, removal), 0u);
    EXPECT_EQ(removal.str(), c.removal);
  }
}

TEST_F(LumorahostTest, WithoutASwitchItPrintsTheUsageAndTriesToRunAsTheService) {
  // From a console no control manager waits for the process: the dispatcher fails (under
  // Wine after about 10 s) with 1063.
  const ChildResult result = Lumorahost("install");
  EXPECT_EQ(result.exitCode, 0u);
  EXPECT_EQ(result.out,
            "Parameters:\n"
            " -install  to install the service.\n"
            " -remove  to remove the service.\n"
            "Service failed to run w/err 0x00000427\n");
}

DWORD ServiceState() {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_QUERY_STATUS));
  SERVICE_STATUS status{};
  const bool queried = service && ::QueryServiceStatus(service.get(), &status);
  return queried ? status.dwCurrentState : 0;
}

// Waits for the start to be done: the service shows itself running from the moment its
// start begins, and takes the stop once the start is over.
bool WaitUntilStarted(int milliseconds) {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_QUERY_STATUS));
  bool started = false;
  for (int waited = 0; service && !started && waited <= milliseconds; waited += 100) {
    SERVICE_STATUS status{};
    started = ::QueryServiceStatus(service.get(), &status) &&
              status.dwCurrentState == SERVICE_RUNNING &&
              (status.dwControlsAccepted & SERVICE_ACCEPT_STOP) != 0;
    if (!started) ::Sleep(100);
  }
  return started;
}

TEST_F(LumorahostTest, TheControlManagersServiceAnswersADmftUntilItIsRemoved) {
  ASSERT_EQ(Lumorahost("-install").exitCode, 0u);
  const ChildResult start = RunChild("sc.exe start LumoraSvc");
  EXPECT_EQ(start.exitCode, 0u) << start.out;
  bool running = false;
  for (int i = 0; i < 300 && !running; ++i) {
    running = ServiceState() == SERVICE_RUNNING && dmft_sim::win32::ServiceAnswers();
    if (!running) ::Sleep(100);
  }
  ASSERT_TRUE(running) << "the service never answered";
  ASSERT_TRUE(WaitUntilStarted(30000));
  const size_t processes = wine_testing::ProcessesNamed(L"lumorahost.exe").size();

  const ChildResult remove = Lumorahost("-remove");
  EXPECT_EQ(remove.exitCode, 0u);
  // Wine reports the stop at once, so no dot follows the first line.
  EXPECT_EQ(remove.out, "Stopping LumoraSvc.\nLumoraSvc is stopped.\nLumoraSvc is removed.\n")
      << processes << " service processes ran before the removal";
  EXPECT_FALSE(dmft_sim::win32::ServiceAnswers());
}

// The control manager's answer to opening LumoraSvc: 0 when it is there.
DWORD OpenServiceError() {
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_QUERY_STATUS));
  return service ? 0 : ::GetLastError();
}

bool WaitForState(DWORD state, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += 100) {
    if (ServiceState() == state) return true;
    ::Sleep(100);
  }
  return ServiceState() == state;
}

constexpr char kLetGo[] = "Global\\LumoraTest_ScriptedServiceLetGo";

// tests/scripted_service.cpp installed and started as LumoraSvc: lumorahost's start held
// as long as a test wishes, and a stop that fails, which lumorahost itself shows only by
// chance or not at all under Wine. Setting letGo (done at the latest when the test ends)
// ends the start it holds, or ends the service when it waits for that.
class ScriptedServiceTest : public LumorahostTest {
 protected:
  ScriptedServiceTest() : letGo(::CreateEventA(nullptr, TRUE, FALSE, kLetGo)) {
    EXPECT_TRUE(letGo) << ::GetLastError();
  }
  ~ScriptedServiceTest() override { ::SetEvent(letGo.get()); }

  void InstallAndStart(const std::string& arguments) {
    const UniqueServiceHandle manager(
        ::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
    const std::wstring image =
        L"\"" + Wide(wine_testing::ProgramFolder()) + L"scripted-service.exe\" " + Wide(arguments);
    const UniqueServiceHandle service(
        ::CreateServiceW(manager.get(), L"LumoraSvc", L"Lumora Svc", SERVICE_START,
                         SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                         image.c_str(), nullptr, nullptr, L"", nullptr, nullptr));
    ASSERT_TRUE(service) << ::GetLastError();
    ASSERT_TRUE(::StartServiceW(service.get(), 0, nullptr)) << ::GetLastError();
  }

  UniqueKernelHandle letGo;
};

TEST_F(ScriptedServiceTest, ARemovalDuringTheStartWaitsForItThenStopsAndDeletesTheService) {
  InstallAndStart(std::string("--hold-start ") + kLetGo);
  wine_testing::ConsoleProgram remove("\"" + Executable() + "\" -remove");
  constexpr char kWaiting[] = "LumoraSvc is starting; waiting up to 30 s for its start to end.\n";
  ASSERT_TRUE(remove.WaitForOutput(kWaiting, 30000)) << remove.Output();
  // While the removal waits, the service is neither stopped nor deleted.
  EXPECT_EQ(ServiceState(), static_cast<DWORD>(SERVICE_RUNNING));

  ASSERT_TRUE(::SetEvent(letGo.get()));
  uint32_t code = 99;
  ASSERT_TRUE(remove.WaitForExit(60000, code)) << remove.Output();
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(remove.Output(), std::string(kWaiting) +
                                 "Stopping LumoraSvc.\nLumoraSvc is stopped.\n"
                                 "LumoraSvc is removed.\n");
  // "is removed." holds: the service is gone, and so is its process.
  EXPECT_EQ(OpenServiceError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
  EXPECT_EQ(wine_testing::EndProcessesNamed(L"scripted-service.exe", 30000), 0);
}

TEST_F(ScriptedServiceTest, ARemovalWhoseStopFailsLeavesTheServiceInstalledAndSaysSo) {
  InstallAndStart(std::string("--fail-stops 1 --end-on ") + kLetGo);
  ASSERT_TRUE(WaitUntilStarted(30000));
  const ChildResult remove = Lumorahost("-remove");
  EXPECT_EQ(remove.exitCode, 1460u);
  EXPECT_EQ(remove.out,
            "Stopping LumoraSvc.\nLumoraSvc failed to stop.\n"
            "LumoraSvc is not removed: it is still running.\n");
  EXPECT_EQ(ServiceState(), static_cast<DWORD>(SERVICE_RUNNING));
  EXPECT_EQ(OpenServiceError(), 0u);

  // Once the service has stopped, a removal removes it.
  ASSERT_TRUE(::SetEvent(letGo.get()));
  ASSERT_TRUE(WaitForState(SERVICE_STOPPED, 30000));
  const ChildResult later = Lumorahost("-remove");
  EXPECT_EQ(later.exitCode, 0u);
  EXPECT_EQ(later.out, "LumoraSvc is removed.\n");
  EXPECT_EQ(OpenServiceError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));
}

}  // namespace

namespace {

void SetSelection(DWORD selection) {
  ASSERT_TRUE(wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", selection));
}

std::string DmftSim(const std::string& arguments) {
  return "\"" + wine_testing::ProgramFolder() + "dmft-sim.exe\" " + arguments;
}

constexpr char kNoFailure[] = "torn 0, foreign 0, missing 0, extra 0";

// The service under the control manager, installed with a selection in the registry.
class ControlManagerTest : public LumorahostTest {
 protected:
  ControlManagerTest() {
    SetSelection(0x1);
    EXPECT_EQ(Lumorahost("-install").exitCode, 0u);
    Start();
  }
  ~ControlManagerTest() override { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey); }
  void Start() {
    RunChild("sc.exe start LumoraSvc");
    EXPECT_TRUE(WaitUntilStarted(30000));
  }
};

// Each change of the selection is taken: every effect selection follows a selection of
// none, so a change the service ignored would leave frames processed with no effect
// selected, or passed through with one. Blur levels 1 to 3, replacement, framing, beauty
// and all of them together.
TEST_F(ControlManagerTest, EverySelectionChangedInTheRegistryAnswersWholeFrames) {
  const auto stream = [](DWORD selection) {
    SetSelection(selection);
    ::Sleep(1500);
    const ChildResult sim = RunChild(DmftSim("--phase 640x480,nv12,45,30"));
    EXPECT_EQ(sim.exitCode, 0u) << selection << "\n" << sim.out;
    EXPECT_NE(sim.out.find(kNoFailure), std::string::npos) << sim.out;
    return sim.out;
  };
  for (const DWORD selection : {0x1u, 0x21u, 0x31u, 0x2u, 0x100u, 0x70000u, 0x70121u}) {
    SCOPED_TRACE(selection);
    EXPECT_NE(stream(0).find(" 0 processed,"), std::string::npos) << "no effect selected";
    EXPECT_EQ(stream(selection).find(" 0 processed,"), std::string::npos) << "effects selected";
  }
}

// A service started before its effects key exists (deleted after the install, which makes
// it) waits for the key: the selection lumora-ctl writes later, making the key, is taken
// at once and the next stream comes back with blur.
TEST_F(LumorahostTest, AServiceStartedWithoutItsKeyTakesTheSelectionWrittenLater) {
  EXPECT_EQ(Lumorahost("-install").exitCode, 0u);
  ASSERT_EQ(::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey), ERROR_SUCCESS);
  RunChild("sc.exe start LumoraSvc");
  ASSERT_TRUE(WaitUntilStarted(30000));
  ::Sleep(1000);
  const ChildResult ctl =
      RunChild("\"" + wine_testing::ProgramFolder() + "lumora-ctl.exe\" effects blur=2");
  EXPECT_EQ(ctl.exitCode, 0u) << ctl.out << ctl.err;
  EXPECT_EQ(ctl.out,
            "HKLM\\SOFTWARE\\Norvane\\Display\\DMFT was missing: created it (a service that "
            "started before it existed waits for it)\nKoSDKEffectEnum = 0x21: blur level 2\n");
  ::Sleep(1500);
  const ChildResult sim = RunChild(DmftSim("--phase 640x480,nv12,90,30"));
  EXPECT_EQ(sim.exitCode, 0u) << sim.out;
  EXPECT_NE(sim.out.find(kNoFailure), std::string::npos) << sim.out;
  EXPECT_EQ(sim.out.find(" 0 processed,"), std::string::npos) << "blur was not taken\n" << sim.out;
  ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey);
}

TEST_F(ControlManagerTest, AStopReleasesDmftSimWhichGetsTheChannelBackAfterTheNextStart) {
  wine_testing::ConsoleProgram sim(DmftSim("--phase 640x480,nv12,240,30"));
  ASSERT_TRUE(sim.WaitForOutput("dmft-sim: connected to the service", 10000)) << sim.Output();
  ::Sleep(1000);
  RunChild("sc.exe stop LumoraSvc");
  ASSERT_TRUE(WaitForState(SERVICE_STOPPED, 30000));
  ASSERT_TRUE(sim.WaitForOutput("the service stopped; waiting for it to come back", 10000))
      << sim.Output();
  Start();
  uint32_t code = 99;
  ASSERT_TRUE(sim.WaitForExit(60000, code)) << sim.Output();
  EXPECT_EQ(code, 0u) << sim.Output();
  EXPECT_NE(sim.Output().find(std::string(kNoFailure) + "; round trip"), std::string::npos)
      << sim.Output();
  EXPECT_NE(sim.Output().find("; restarts 1"), std::string::npos) << sim.Output();
}

TEST_F(ControlManagerTest, AStartWhileADmftHoldsTheRegionFailsAndTheControlManagerSaysSo) {
  // A DMFT that keeps the region open across the service's stop.
  UniqueKernelHandle region(::OpenFileMappingA(FILE_MAP_READ, FALSE, DMFT_SHARED_MEMORY_NAME));
  ASSERT_TRUE(region) << ::GetLastError() << ", service state " << ServiceState() << ", "
                      << wine_testing::ProcessesNamed(L"lumorahost.exe").size()
                      << " lumorahost processes";
  RunChild("sc.exe stop LumoraSvc");
  ASSERT_TRUE(WaitForState(SERVICE_STOPPED, 30000));
  const UniqueServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
  const UniqueServiceHandle service(
      ::OpenServiceW(manager.get(), L"LumoraSvc", SERVICE_QUERY_STATUS));
  ASSERT_TRUE(service);

  RunChild("sc.exe start LumoraSvc");
  ::Sleep(500);
  ASSERT_TRUE(WaitForState(SERVICE_STOPPED, 30000));
  SERVICE_STATUS status{};
  ASSERT_TRUE(::QueryServiceStatus(service.get(), &status));
  EXPECT_EQ(status.dwWin32ExitCode, 183u);
  const ChildResult query = RunChild("sc.exe query LumoraSvc");
  EXPECT_NE(query.out.find("STOPPED"), std::string::npos) << query.out;

  // Once the DMFT lets the region go, the service starts again.
  region.reset();
  Start();
  bool answered = false;
  for (int i = 0; i < 300 && !answered; ++i) {
    answered = dmft_sim::win32::ServiceAnswers();
    if (!answered) ::Sleep(100);
  }
  EXPECT_TRUE(answered);
}

// The processed count of dmft-sim's last progress line, 0 before the first.
uint64_t LastProcessedCount(const std::string& output) {
  const size_t at = output.rfind(" processed,");
  if (at == std::string::npos) return 0;
  const size_t begin = output.rfind(' ', at - 1);
  return std::strtoull(output.c_str() + begin + 1, nullptr, 10);
}

// A service process ended from outside in the middle of a stream (as a fault inside the
// SDK, or Task Manager, ends it) leaves dmft-sim holding the region with the service still
// marked ready. The next start through the control manager, as its recovery action makes
// it, tells dmft-sim that the service is gone, and the same dmft-sim gets processed
// frames again within 10 s of that start, with no torn answer.
TEST_F(ControlManagerTest, AfterTheServiceProcessIsEndedTheNextStartGivesTheSameDmftItsEffects) {
  wine_testing::ConsoleProgram sim(DmftSim("--phase 640x480,nv12,600,30 --progress 15"));
  ASSERT_TRUE(sim.WaitForOutput("dmft-sim: connected to the service", 10000)) << sim.Output();
  for (int i = 0; i < 100 && LastProcessedCount(sim.Output()) == 0; ++i) ::Sleep(100);
  ASSERT_GT(LastProcessedCount(sim.Output()), 0u) << sim.Output();

  const std::vector<uint32_t> processes = wine_testing::ProcessesNamed(L"lumorahost.exe");
  ASSERT_FALSE(processes.empty());
  for (const uint32_t id : processes) {
    const UniqueKernelHandle process(::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id));
    ASSERT_TRUE(process) << ::GetLastError();
    ASSERT_TRUE(::TerminateProcess(process.get(), 1)) << ::GetLastError();
    ASSERT_EQ(::WaitForSingleObject(process.get(), 10000), WAIT_OBJECT_0);
  }
  const uint64_t beforeTheCrash = LastProcessedCount(sim.Output());

  // Under Wine the control manager starts a new process although it still shows the
  // ended one running.
  const auto started = std::chrono::steady_clock::now();
  RunChild("sc.exe start LumoraSvc");
  bool processedAgain = false;
  while (!processedAgain && std::chrono::steady_clock::now() - started < std::chrono::seconds(10)) {
    processedAgain = LastProcessedCount(sim.Output()) > beforeTheCrash;
    if (!processedAgain) ::Sleep(100);
  }
  EXPECT_TRUE(processedAgain) << "no processed frame within 10 s of the new start\n"
                              << sim.Output();

  uint32_t code = 99;
  ASSERT_TRUE(sim.WaitForExit(120000, code)) << sim.Output();
  EXPECT_NE(sim.Output().find("torn 0, foreign 0,"), std::string::npos) << sim.Output();
  EXPECT_NE(sim.Output().find("; restarts 1"), std::string::npos) << sim.Output();
}

}  // namespace

namespace {

// The effects service under the control manager whose GPU is missing at its start or lost
// while dmft-sim streams (the SDK stand-in's faults, in the registry): it runs on, answers
// every request whole, and dmft-sim gets processed frames again within the bound after the
// fault ends, with no restart of the service.
class GpuFaultTest : public LumorahostTest {
 protected:
  GpuFaultTest() {
    SetSelection(0x21);
    EXPECT_EQ(Lumorahost("-install").exitCode, 0u);
  }
  ~GpuFaultTest() override { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKey); }
  void Start() {
    RunChild("sc.exe start LumoraSvc");
    EXPECT_TRUE(WaitUntilStarted(30000));
  }
  // Whether dmft-sim's processed count goes beyond `before` within `bound`.
  static bool ProcessedAgainWithin(wine_testing::ConsoleProgram& sim, uint64_t before,
                                   std::chrono::seconds bound) {
    const auto from = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - from < bound) {
      if (LastProcessedCount(sim.Output()) > before) return true;
      ::Sleep(100);
    }
    return LastProcessedCount(sim.Output()) > before;
  }
  // dmft-sim's end: every answer whole, the service never restarted.
  static void ExpectWholeAnswersAndNoRestart(wine_testing::ConsoleProgram& sim) {
    uint32_t code = 99;
    ASSERT_TRUE(sim.WaitForExit(180000, code)) << sim.Output();
    EXPECT_EQ(code, 0u) << sim.Output();
    EXPECT_NE(sim.Output().find(kNoFailure), std::string::npos) << sim.Output();
    EXPECT_NE(sim.Output().find("; restarts 0"), std::string::npos) << sim.Output();
  }

  koexp_standin::StandinFaults faults_;
};

const koexp_standin::StandinFaults::Device kStandinGpu{0, "Arcline UHD Graphics 730"};

TEST_F(GpuFaultTest, AServiceStartedBeforeItsGpuGetsItsEffectsOnceTheGpuIsThere) {
  faults_.SetDevices({});
  Start();
  wine_testing::ConsoleProgram sim(DmftSim("--phase 640x480,nv12,900,30 --progress 15"));
  ASSERT_TRUE(sim.WaitForOutput("dmft-sim: connected to the service", 10000)) << sim.Output();
  ::Sleep(4000);
  EXPECT_EQ(LastProcessedCount(sim.Output()), 0u) << "processed frames without a GPU";
  faults_.SetDevices({kStandinGpu});
  EXPECT_TRUE(ProcessedAgainWithin(sim, 0, std::chrono::seconds(20)))
      << "no processed frame within 20 s of the GPU's arrival\n"
      << sim.Output();
  ExpectWholeAnswersAndNoRestart(sim);
}

// A driver reset in the middle of the stream, and the GPU gone for 5 s: processed frames
// again within 10 s of the reset and within 20 s of the GPU's return.
TEST_F(GpuFaultTest, AResetAndAGpuGoneForAWhileAreRecoveredWithoutARestart) {
  Start();
  wine_testing::ConsoleProgram sim(DmftSim("--phase 640x480,nv12,2100,30 --progress 15"));
  ASSERT_TRUE(sim.WaitForOutput("dmft-sim: connected to the service", 10000)) << sim.Output();
  ASSERT_TRUE(ProcessedAgainWithin(sim, 0, std::chrono::seconds(20))) << sim.Output();

  faults_.ResetGpu();
  EXPECT_TRUE(ProcessedAgainWithin(sim, LastProcessedCount(sim.Output()), std::chrono::seconds(10)))
      << "no processed frame within 10 s of the reset\n"
      << sim.Output();

  faults_.SetNoDevice(true);
  faults_.ResetGpu();
  ::Sleep(5000);
  const uint64_t whileGone = LastProcessedCount(sim.Output());
  faults_.SetNoDevice(false);
  EXPECT_TRUE(ProcessedAgainWithin(sim, whileGone, std::chrono::seconds(20)))
      << "no processed frame within 20 s of the GPU's return\n"
      << sim.Output();
  ExpectWholeAnswersAndNoRestart(sim);
}

}  // namespace
