// ReadParameters under Windows: dmft.cfg in the current folder, the effects key and its
// two settings, the exact messages, and the process's priority class.
#include "engine/config/win32/read_parameters.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "diagnostics/log_message.h"
#include "diagnostics/tests/diagnostic_mode_scope.h"
#include "diagnostics/tests/recording_event_log.h"
#include "engine/config/effect_parameters.h"

namespace {

using kernel::win32::UniqueRegistryKey;

// Runs ReadParameters against the real file system and registry, and checks its result, the
// configuration, the messages and the key handle. Each case builds its surroundings from scope
// objects: a CurrentFolder, a dmft.cfg where one is wanted, an EffectsKey where the key should
// exist, and last a recording log. Those objects undo their work when the case ends, while the
// configuration and hRegistryKey belong to the fixture and carry over between the passes of a loop
// unless the test resets them. Creating the key needs write access to HKEY_LOCAL_MACHINE.
constexpr char kEffectsKeyPath[] = "SOFTWARE\\Norvane\\Display\\DMFT";

// A folder of its own as the current folder, the previous one back afterwards.
class CurrentFolder {
 public:
  CurrentFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    // GetTempPathA ends its path with a backslash, so the name is appended directly; the process
    // id keeps test processes running side by side in separate folders.
    folder_ = std::string(temp) + "read-parameters-" + std::to_string(::GetCurrentProcessId());
    ::GetCurrentDirectoryA(MAX_PATH, previous_);
    // CreateDirectoryA also fails when the folder exists, so a leftover folder makes ok() false
    // and its old contents are never used.
    ok_ = ::CreateDirectoryA(folder_.c_str(), nullptr) && ::SetCurrentDirectoryA(folder_.c_str());
  }
  // The order matters: Windows does not remove a folder that is a process's current one or that
  // still holds a file. Deleting dmft.cfg simply fails in the cases that wrote none.
  ~CurrentFolder() {
    ::SetCurrentDirectoryA(previous_);
    ::DeleteFileA((folder_ + "\\dmft.cfg").c_str());
    ::RemoveDirectoryA(folder_.c_str());
  }
  // A copy would remove the folder while the other object still relies on it.
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

  bool ok() const { return ok_; }

 private:
  std::string folder_;
  char previous_[MAX_PATH] = {};
  bool ok_ = false;
};

// Writes dmft.cfg into the current folder as a text file, with Windows line ends.
bool WriteConfigFile(const char* text) {
  std::FILE* file = std::fopen("dmft.cfg", "w");
  if (file == nullptr) return false;
  const bool written = std::fputs(text, file) >= 0;
  // fclose stands first so that the stream is closed even after a failed write; buffered text may
  // reach the disk only here, so its result counts as well.
  return std::fclose(file) == 0 && written;
}

// The effects key, created for the test and deleted again with everything in it.
class EffectsKey {
 public:
  // RegCreateKeyExA opens the key when it already exists, so a fresh key depends on SetUp having
  // deleted any old one.
  EffectsKey() {
    HKEY key = nullptr;
    ok_ = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, kEffectsKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) == ERROR_SUCCESS;
    key_.reset(key);
  }
  ~EffectsKey() {
    // The access list is restored first, because RegDeleteKeyA has to open the key by its path and
    // would be refused. key_ can still do this: registry access is checked when a handle is
    // opened, not at each use.
    if (denied_) SetDacl(nullptr);
    key_.reset();
    ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath);
  }
  EffectsKey(const EffectsKey&) = delete;
  EffectsKey& operator=(const EffectsKey&) = delete;

  bool ok() const { return ok_; }
  bool Set(const char* name, DWORD type, const std::vector<BYTE>& bytes) {
    return ::RegSetValueExA(key_.get(), name, 0, type, bytes.data(),
                            static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  }
  // An empty access list: every later opening of the key is refused.
  bool DenyEveryone() {
    // The bare header is a complete list with no entries, which grants nobody anything; a null
    // list would mean the opposite.
    ACL empty;
    denied_ = ::InitializeAcl(&empty, sizeof empty, ACL_REVISION) && SetDacl(&empty);
    return denied_;
  }
  bool SetDword(const char* name, uint32_t value) {
    // A REG_DWORD is stored low byte first: 0x12340005 becomes 05 00 34 12.
    return Set(name, REG_DWORD,
               {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)});
  }

 private:
  // A null list grants every access again.
  bool SetDacl(ACL* dacl) {
    SECURITY_DESCRIPTOR descriptor;
    // TRUE says that a list is present, which makes a null dacl mean full access. The chain stops
    // at the first failing call, so a half-built descriptor is never applied to the key.
    return ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
           ::SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE) &&
           ::RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  }

  UniqueRegistryKey key_;
  bool ok_ = false;
  // Set only once the empty list is in force, and tells the destructor to lift it.
  bool denied_ = false;
};

// One logged message together with the log function it came through; the comparison covers both,
// so the right text sent through the wrong function still fails.
struct Message {
  bool wide;
  std::wstring text;
  bool operator==(const Message&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it in failure output. Line ends are
// shown as \n, and narrowing each character is enough for the ASCII messages compared here.
void PrintTo(const Message& message, std::ostream* out) {
  *out << (message.wide ? "W\"" : "A\"");
  for (wchar_t c : message.text)
    *out << (c == L'\n' ? std::string("\\n") : std::string(1, static_cast<char>(c)));
  *out << "\"";
}

Message A(const wchar_t* text) { return {false, text}; }
Message W(const wchar_t* text) { return {true, text}; }

constexpr wchar_t kCannotOpen[] = L"ReadParameters, Cannot open dmft.cfg file.\n";
constexpr wchar_t kKeyNotFound[] =
    L"ReadParameters, SOFTWARE\\Norvane\\Display\\DMFT. Key not found.\n";

// Keeps just the width and the second string of each entry, in the order the log returns them.
std::vector<Message> Messages(diagnostics::testing::RecordingEventLog& log) {
  std::vector<Message> messages;
  for (const auto& entry : log.Entries()) messages.push_back({entry.wide, entry.second});
  return messages;
}

// Every test starts from the service's start values with messages going to the event log,
// and leaves the effects key deleted, the priority class normal and the state reset.
class ReadParametersTest : public ::testing::Test {
 protected:
  // Removes a key left by a run that was cut short; the result is ignored because the key is
  // normally absent.
  void SetUp() override { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kEffectsKeyPath); }
  void TearDown() override { ::SetPriorityClass(::GetCurrentProcess(), NORMAL_PRIORITY_CLASS); }
  // The configuration as a new host has it.
  void ResetConfiguration() {
    NewKoSDKEffectEnum.store(0);
    KoSDKEffectEnum.store(0);
    DumpFrameInterval.store(0);
    EffectParameters = config::EffectParameterSet{};
  }

  diagnostics::testing::DiagnosticModeScope mode_{1};
  config::EffectConfiguration configuration_;
  kernel::win32::UniqueRegistryKey hRegistryKey;
  // These references are short names for the object handed to ReadParameters. Members are
  // initialised in order of declaration, so configuration_ stays above them.
  std::atomic<uint32_t>& NewKoSDKEffectEnum = configuration_.NewKoSDKEffectEnum;
  std::atomic<uint32_t>& KoSDKEffectEnum = configuration_.KoSDKEffectEnum;
  std::atomic<uint32_t>& DumpFrameInterval = configuration_.DumpFrameInterval;
  config::EffectParameterSet& EffectParameters = configuration_.EffectParameters;
};

TEST_F(ReadParametersTest, ReadsTheFileAndTheKeyEachWhenPresent) {
  // 0x3 is the current selection stored in the loop below, and 0x21 is the value put in the key.
  const Message effectRead =
      A(L"ReadParameters, KoSDKEffectEnum=0x3, NewKoSDKEffectEnum value = 0x21\n");
  const struct {
    const char* what;
    bool file;
    bool key;
    int32_t result;
    std::vector<Message> messages;
  } cases[] = {
      {"neither", false, false, 1, {A(kCannotOpen), A(kKeyNotFound)}},
      {"key only", false, true, 1, {A(kCannotOpen), effectRead}},
      {"file only", true, false, 0, {A(kKeyNotFound)}},
      {"both", true, true, 0, {effectRead}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, values read from the file or the key in one pass would still be there in the
    // next and hide a missing read.
    ResetConfiguration();
    // A value other than 0 and 0x21, so the later check shows that the current selection was
    // neither cleared nor overwritten.
    KoSDKEffectEnum.store(3);
    CurrentFolder folder;
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(!c.file || WriteConfigFile("bgEffectSliderValue=5\nbgModeSliderValue=6\n"
                                           "bgBlurStrengthLevel1=70\n"));
    std::optional<EffectsKey> key;
    if (c.key) {
      key.emplace();
      ASSERT_TRUE(key->ok() && key->SetDword("KoSDKEffectEnum", 0x21));
    }
    // Created after the set-up, so it holds what is logged from the call onwards.
    diagnostics::testing::RecordingEventLog log;

    EXPECT_EQ(ReadParameters(configuration_, hRegistryKey), c.result);

    EXPECT_EQ(Messages(log), c.messages);
    config::EffectParameterSet expected;
    if (c.file) {
      expected.bgEffectSliderValue = 5;
      expected.bgModeSliderValue = 6;
      expected.bgBlurStrengthLevel1 = 70;
      // The file names only bgBlurStrengthLevel1, yet bgBlurStrength is expected to take the same
      // 70.
      expected.bgBlurStrength = 70;
    }
    EXPECT_TRUE(EffectParameters == expected);
    EXPECT_EQ(KoSDKEffectEnum.load(), 3u);
    EXPECT_EQ(NewKoSDKEffectEnum.load(), c.key ? 0x21u : 0u);
    EXPECT_EQ(DumpFrameInterval.load(), 0u);
    // The key stays open for its watcher.
    ASSERT_EQ(static_cast<bool>(hRegistryKey), c.key);
    if (c.key) {
      EXPECT_EQ(config::win32::QueryRegistryWord(hRegistryKey.get(), "KoSDKEffectEnum"), 0x21u);
    }
    // Closed before EffectsKey deletes the key at the end of the pass, as a deleted registry key
    // lingers until its last handle is closed.
    hRegistryKey.reset();
  }
}

TEST_F(ReadParametersTest, ReportsAnyOtherErrorOpeningTheKeyWithItsCode) {
  CurrentFolder folder;
  ASSERT_TRUE(folder.ok() && WriteConfigFile("bgEffectSliderValue=5\n"));
  EffectsKey key;
  // The value has to be written before access is denied. With it in place, an unchanged selection
  // below shows that the refused key was not read.
  ASSERT_TRUE(key.ok() && key.SetDword("KoSDKEffectEnum", 0x21) && key.DenyEveryone());
  diagnostics::testing::RecordingEventLog log;

  EXPECT_EQ(ReadParameters(configuration_, hRegistryKey), 0);

  // 5 is ERROR_ACCESS_DENIED, which sets this case apart from the message for a missing key.
  const std::vector<Message> expected = {
      A(L"ReadParameters, SOFTWARE\\Norvane\\Display\\DMFT. Error opening key. Result =5\n")};
  EXPECT_EQ(Messages(log), expected);
  EXPECT_FALSE(hRegistryKey);
  EXPECT_EQ(NewKoSDKEffectEnum.load(), 0u);
  // The file is read before the key is opened, so its value stands despite the registry failure.
  EXPECT_EQ(EffectParameters.bgEffectSliderValue, 5);
}

// A setting is a REG_DWORD or a REG_BINARY of four bytes; anything else is no setting.
TEST_F(ReadParametersTest, TakesFourByteDwordOrBinarySettingsOnly) {
  const std::vector<BYTE> ten = {0x0A, 0, 0, 0};
  // The eight-byte rows do not fit the four-byte buffer and the two-byte row is too short. The
  // big-endian and REG_SZ rows have the right size, so only their type can rule them out.
  const struct {
    const char* what;
    DWORD type;
    std::vector<BYTE> bytes;
    bool taken;
  } cases[] = {
      {"REG_DWORD", REG_DWORD, ten, true},
      {"4-byte REG_BINARY", REG_BINARY, ten, true},
      {"2-byte REG_BINARY", REG_BINARY, {0x0A, 0}, false},
      {"8-byte REG_BINARY", REG_BINARY, {0x0A, 0, 0, 0, 0, 0, 0, 0}, false},
      {"REG_QWORD", REG_QWORD, {0x0A, 0, 0, 0, 0, 0, 0, 0}, false},
      {"4-byte REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 0x0A}, false},
      {"4-byte REG_SZ", REG_SZ, {'1', '0', 0, 0}, false},
      {"no value", REG_DWORD, {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // 0x55 and 7 differ from both 10 and 0, so a kept value can be told from one that was read and
    // from one that was cleared.
    NewKoSDKEffectEnum.store(0x55);
    DumpFrameInterval.store(7);
    CurrentFolder folder;
    ASSERT_TRUE(folder.ok() && WriteConfigFile(""));
    EffectsKey key;
    ASSERT_TRUE(key.ok());
    // The row without bytes writes nothing, which leaves the key present but both values missing.
    if (!c.bytes.empty()) {
      ASSERT_TRUE(key.Set("KoSDKEffectEnum", c.type, c.bytes));
      ASSERT_TRUE(key.Set("kelpie_Dbg", c.type, c.bytes));
    }
    diagnostics::testing::RecordingEventLog log;

    EXPECT_EQ(ReadParameters(configuration_, hRegistryKey), 0);

    // The first message shows 0x0 because this test never sets the current selection.
    const std::vector<Message> read = {
        A(L"ReadParameters, KoSDKEffectEnum=0x0, NewKoSDKEffectEnum value = 0xa\n"),
        A(L"ReadParameters, Read Reg Key kelpie_Dbg=0xa\n")};
    // A rejected setting is passed over silently, so the expected list is empty.
    EXPECT_EQ(Messages(log), c.taken ? read : std::vector<Message>{});
    EXPECT_EQ(NewKoSDKEffectEnum.load(), c.taken ? 0xAu : 0x55u);
    EXPECT_EQ(DumpFrameInterval.load(), c.taken ? 10u : 7u);
    hRegistryKey.reset();
  }
}

// kelpie_Dbg: the low half is the dump interval, a non-zero high half a priority class.
TEST_F(ReadParametersTest, AppliesTheDebugWord) {
  // 0x800000 splits into interval 0 and class 0x80, which is HIGH_PRIORITY_CLASS. 0x12340005 gives
  // interval 5 and 0x1234, which is no priority class, so Windows answers 87,
  // ERROR_INVALID_PARAMETER, and the interval is still taken.
  const struct {
    uint32_t word;
    uint32_t interval;
    DWORD priority;
    std::vector<Message> messages;
  } cases[] = {
      {0xA, 10, NORMAL_PRIORITY_CLASS, {A(L"ReadParameters, Read Reg Key kelpie_Dbg=0xa\n")}},
      {0x800000,
       0,
       HIGH_PRIORITY_CLASS,
       {A(L"ReadParameters, Read Reg Key kelpie_Dbg=0x800000\n"),
        W(L"SetPriorityClass: 0x80 succeeded.\n")}},
      {0, 0, NORMAL_PRIORITY_CLASS, {A(L"ReadParameters, Read Reg Key kelpie_Dbg=0x0\n")}},
      {0x12340005,
       5,
       NORMAL_PRIORITY_CLASS,
       {A(L"ReadParameters, Read Reg Key kelpie_Dbg=0x12340005\n"),
        W(L"SetPriorityClass: 0x1234 failed (87).\n")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // No row expects 7, so the row with word 0 shows that a zero is stored and not mistaken for a
    // missing value.
    DumpFrameInterval.store(7);
    CurrentFolder folder;
    ASSERT_TRUE(folder.ok() && WriteConfigFile(""));
    EffectsKey key;
    ASSERT_TRUE(key.ok() && key.SetDword("kelpie_Dbg", c.word));
    diagnostics::testing::RecordingEventLog log;

    EXPECT_EQ(ReadParameters(configuration_, hRegistryKey), 0);

    EXPECT_EQ(Messages(log), c.messages);
    EXPECT_EQ(DumpFrameInterval.load(), c.interval);
    // Asks Windows for the class actually in force; after the refused 0x1234 it must still be
    // normal. The class is put back at the end of each pass, since TearDown runs only after the
    // last row.
    EXPECT_EQ(::GetPriorityClass(::GetCurrentProcess()), c.priority);
    // The key holds kelpie_Dbg alone, so the debug word is handled without a selection and leaves
    // the requested one at 0.
    EXPECT_EQ(NewKoSDKEffectEnum.load(), 0u);
    ::SetPriorityClass(::GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    hRegistryKey.reset();
  }
}

}  // namespace
