// AutoPnPTuning called as a host built by Microsoft's compiler calls it: gearbox_msvc_host
// (clang in Microsoft's mode, the Universal C Runtime's heap) passes its std::string
// arguments by value, and gearbox must read them, answer as the session does, and free
// every long text's block on that heap; a string of libstdc++'s layout is refused without
// a crash and its block never freed, whatever its last 8 bytes hold;
// gearbox_msvc_static_host, on the process heap as a host with its runtime linked
// statically is on Windows, gets its blocks freed as well; gearbox_msvc_own_heap_host,
// whose heap gearbox cannot reach, gets its blocks left alone and a line that says so.
// Standard output is a pipe here, so a session that gets past its name checks and its
// configuration stops at its console step.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "child_process.h"

namespace {

// -1 as a Windows exit code (a Linux shell shows it as 255).
constexpr uint32_t kMinusOne = 0xFFFFFFFFu;

const std::string kNull = "Input process name is null\n";
const std::string kNotExe =
    "Input process name is invalid, file ext should be exe, e.g. Spaceship.exe\n";
const std::string kNoConsole =
    "Parse default json <pnp_conf.json> as config file...\n\nFailed to initialize console.\n";
const std::string kReturned = "host: AutoPnPTuning returned -1\n";
const std::string kNameFreed = "host: the block of process_name_arg was freed\n";
const std::string kNameKept = "host: the block of process_name_arg was kept\n";
const std::string kSwitchFreed = "host: the block of csv_switch was freed\n";

// A working folder with a tuning configuration, removed with this object.
class WorkFolder {
 public:
  WorkFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "gearbox-msvc-host-" + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(path_.c_str(), nullptr);
    std::ofstream config(Config());
    config << R"([{"D3D_usage_up_threshold": 95, "D3D_usage_down_threshold": 85,
      "D3D_usage_CPU_bound_indicator": 70, "kSleepTime": 100, "process_name": "game.exe",
      "kWindowSize": 200.0, "GPUTelemetryPeriod": 100, "Model": "osprey"}])";
  }
  ~WorkFolder() {
    ::DeleteFileA(Config().c_str());
    ::RemoveDirectoryA(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string Config() const { return path_ + "\\pnp_conf.json"; }
  std::string path_;
};

struct HostCase {
  const char* name;
  const char* host;  // the program
  const char* layout;
  std::string processName;
  std::string csvSwitch;
  uint32_t exitCode;
  std::string out;
  std::string err;
};

void RunCases(const std::vector<HostCase>& cases) {
  const WorkFolder folder;
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    const wine_testing::ChildResult result =
        wine_testing::RunChild("\"" + wine_testing::ProgramFolder() + c.host + "\" " + c.layout +
                                   " \"" + c.processName + "\" \"" + c.csvSwitch + "\"",
                               folder.path());
    ASSERT_TRUE(result.started) << "the host did not start: error " << result.startError;
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

const std::string kLongName = "a-target-with-a-long-name.exe";
const std::string kLongSwitch = "a-switch-of-more-than-15";
// Its block is over-allocated and its text aligned, as Microsoft's allocator does from
// 4096 bytes on.
const std::string kLargeName = std::string(4200, 'n') + ".exe";

TEST(GearboxMsvcHost, ReadsEachFormOfTheStringAndFreesItsBlock) {
  const char* host = "gearbox_msvc_host.exe";
  RunCases({
      {"empty name", host, "msvc", "", "0", kMinusOne, kNull + kReturned, ""},
      {"a name without .exe", host, "msvc", "game", "0", kMinusOne, kNotExe + kReturned, ""},
      {"a short name, on to the configuration", host, "msvc", "Spaceship.exe", "1", kMinusOne,
       kNoConsole + kReturned, ""},
      {"a name of 29 characters", host, "msvc", kLongName, "1", kMinusOne,
       kNoConsole + kReturned + kNameFreed, ""},
      {"a name of 4204 characters and a long switch", host, "msvc", kLargeName, kLongSwitch,
       kMinusOne, kNoConsole + kReturned + kNameFreed + kSwitchFreed, ""},
      {"a long name without .exe", host, "msvc", std::string(5000, 'x'), kLongSwitch, kMinusOne,
       kNotExe + kReturned + kNameFreed + kSwitchFreed, ""},
  });
}

// What libstdc++ leaves in its last 8 bytes: 0, which the layout checks refuse, and values
// between the text's length and 4094, which pass them and only the block's size refuses (the
// host's block has 32 bytes, as Microsoft's allocator made it for a capacity of 31). The name
// stays the host's either way, and the host frees it itself.
TEST(GearboxMsvcHost, RefusesANameOfLibstdcxxsLayoutAndStillFreesTheSwitch) {
  const char* host = "gearbox_msvc_host.exe";
  const std::string refused =
      "AutoPnPTuning: process_name_arg is not a std::string as Microsoft's x64 C++ library lays "
      "it out: ";
  const auto sized = [](const std::string& capacity) {
    return "its capacity " + capacity + " asks for a block of " +
           std::to_string(std::stoul(capacity) + 1) + " bytes, and its heap block has 32\n";
  };
  RunCases({
      {"a short name", host, "libstdcxx-name", "Spaceship.exe", "1", kMinusOne,
       refused + "its size 7595447650856562771 is above its capacity 435811593840\n" + kReturned,
       ""},
      {"a long name, 0 left over", host, "libstdcxx-name", kLongName, kLongSwitch, kMinusOne,
       refused + "its capacity 0 is below 15\n" + kReturned + kNameKept + kSwitchFreed, ""},
      {"a long name, 29 left over", host, "libstdcxx-name:29", kLongName, kLongSwitch, kMinusOne,
       refused + sized("29") + kReturned + kNameKept + kSwitchFreed, ""},
      {"a long name, 64 left over", host, "libstdcxx-name:64", kLongName, kLongSwitch, kMinusOne,
       refused + sized("64") + kReturned + kNameKept + kSwitchFreed, ""},
      {"a long name, 4000 left over", host, "libstdcxx-name:4000", kLongName, kLongSwitch,
       kMinusOne, refused + sized("4000") + kReturned + kNameKept + kSwitchFreed, ""},
  });
}

// On Windows the Universal C Runtime allocates from the process heap, linked statically as
// well as dynamically: a long text on the process heap is freed.
TEST(GearboxMsvcHost, FreesTheBlocksOfAHostOnTheProcessHeap) {
  const char* host = "gearbox_msvc_static_host.exe";
  RunCases({
      {"short texts own nothing", host, "msvc", "Spaceship.exe", "1", kMinusOne,
       kNoConsole + kReturned, ""},
      {"a long name and a long switch", host, "msvc", kLongName, kLongSwitch, kMinusOne,
       kNoConsole + kReturned + kNameFreed + kSwitchFreed, ""},
      {"a name of 4204 characters", host, "msvc", kLargeName, "1", kMinusOne,
       kNoConsole + kReturned + kNameFreed, ""},
  });
}

TEST(GearboxMsvcHost, LeavesTheBlocksOfAHostWhoseRuntimeItCannotReach) {
  const char* host = "gearbox_msvc_own_heap_host.exe";
  RunCases({
      {"short texts own nothing", host, "msvc", "Spaceship.exe", "1", kMinusOne,
       kNoConsole + kReturned, ""},
      {"a long name", host, "msvc", kLongName, "1", kMinusOne, kNoConsole + kReturned + kNameKept,
       "AutoPnPTuning: the text of process_name_arg (29 characters) is in no block of the C "
       "runtime's heap (ucrtbase.dll's or the process heap), so it stays allocated: a host whose "
       "runtime keeps a heap of its own passes texts of at most 15 characters\n"},
  });
}

}  // namespace
