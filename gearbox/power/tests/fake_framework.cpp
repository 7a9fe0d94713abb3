// The fake loader system and fake framework library used by the native tests.
#include "power/tests/fake_framework.h"

#include <algorithm>
#include <cstring>
#include <iostream>

namespace gearbox::testing {
namespace {

// The library's slots are plain functions: they reach the fake library of the newest
// FakeFramework through this.
FakeLibrary* activeLibrary = nullptr;

// The call is logged before the hook runs, so a hook that reads the log finds its own call there.
// If the hook throws, the slot stops at this point: the call is in the log but has had no effect.
void RecordCall(const std::string& call) {
  activeLibrary->calls.push_back(call);
  if (activeLibrary->onCall) activeLibrary->onCall(call);
}

uint32_t FakeInitialize() {
  RecordCall("Initialize");
  return activeLibrary->initializeStatus;
}

uint32_t FakeUninitialize() {
  RecordCall("Uninitialize");
  return 0;
}

// Reads 1456 bytes from the pointer, so the caller must pass a full record. The copy lets a test
// inspect it after the caller's own has gone.
NexaSessionHandle FakeCreateSession(const void* clientInfo) {
  RecordCall("CreateSession");
  const auto* bytes = static_cast<const uint8_t*>(clientInfo);
  activeLibrary->clientInfoBytes.assign(bytes, bytes + 1456);
  return activeLibrary->createdSession;
}

uint32_t FakeDestroySession(NexaSessionHandle) {
  RecordCall("DestroySession");
  return 0;
}

uint32_t FakeConnectSession(NexaSessionHandle) {
  RecordCall("ConnectSession");
  return activeLibrary->connectStatus;
}

uint32_t FakeDisconnectSession(NexaSessionHandle) {
  RecordCall("DisconnectSession");
  return 0;
}

// Finds the value by the end of the command text, so the GET and SET forms of a command reach the
// same field. "execute-primitive TCPU SET_RAPL_POWER_LIMIT_1" ends in RAPL_POWER_LIMIT_1 and gives
// pl1. The enable commands end in LIMIT_ENABLE_1 or _2 and can't match the plain limits, so the
// table's order doesn't matter. Other texts, such as the event command, give null.
uint32_t* PlatformValue(const std::string& text) {
  FakeLibrary& lib = *activeLibrary;
  // The table is built once and outlives each fake library, so it holds member pointers, which are
  // applied to the active library at lookup.
  static const std::pair<const char*, uint32_t FakeLibrary::*> kValues[] = {
      {"PERF_PREFERENCE_MAX", &FakeLibrary::prefMax},
      {"RAPL_POWER_LIMIT_ENABLE_1", &FakeLibrary::pl1Enable},
      {"RAPL_POWER_LIMIT_ENABLE_2", &FakeLibrary::pl2Enable},
      {"RAPL_POWER_LIMIT_1", &FakeLibrary::pl1},
      {"RAPL_POWER_LIMIT_2", &FakeLibrary::pl2},
  };
  for (const auto& [suffix, member] : kValues) {
    const std::string tail = suffix;
    if (text.size() >= tail.size() &&
        text.compare(text.size() - tail.size(), tail.size(), tail) == 0) {
      return &(lib.*member);
    }
  }
  return nullptr;
}

uint32_t FakeExecuteCommand(NexaSessionHandle session, NexaArg* command, NexaArg* input,
                            NexaArg* output) {
  RecordedCommand record;
  record.session = session;
  record.commandType = command->type;
  record.text = static_cast<const char*>(command->data);
  record.commandSize = command->size;
  record.commandLength = command->length;
  if (input != nullptr) {
    record.hasInput = true;
    record.inputType = input->type;
    record.inputSize = input->size;
    record.inputLength = input->length;
    const auto* bytes = static_cast<const uint8_t*>(input->data);
    // Takes as many bytes as the record's length states, not its size, so a wrong length shows up
    // in the recorded bytes.
    record.inputBytes.assign(bytes, bytes + input->length);
  }
  if (output != nullptr) {
    record.hasOutput = true;
    record.outputType = output->type;
    record.outputSize = output->size;
    record.outputLength = output->length;
  }
  // The hook runs before the command is added to `commands`. If it throws, `calls` has the entry
  // and `commands` does not.
  RecordCall("Execute " + record.text);
  activeLibrary->commands.push_back(record);

  const auto chosen = activeLibrary->commandStatus.find(record.text);
  // A chosen failure returns before a platform value is read or written, though the command has
  // been recorded by then. An entry of 0 acts like no entry.
  if (chosen != activeLibrary->commandStatus.end() && chosen->second != 0) return chosen->second;
  // The direction comes from the arguments, not from GET or SET in the text: an output record
  // means read, otherwise an input record means write. Four bytes are copied either way, so the
  // data must be at least that long.
  if (uint32_t* value = PlatformValue(record.text)) {
    if (output != nullptr) {
      std::memcpy(output->data, value, sizeof *value);
      output->length = sizeof *value;
    } else if (input != nullptr) {
      std::memcpy(value, input->data, sizeof *value);
    }
  }
  return 0;
}

uint32_t UnusedSlot() { return 0; }

uint32_t FakeGetNexaInterface(NexaInterface* record) {
  RecordCall("GetNexaInterface");
  FakeLibrary& lib = *activeLibrary;
  // A chosen failure leaves the caller's record as it was, with no slot filled in.
  if (lib.getInterfaceStatus != 0) return lib.getInterfaceStatus;
  void* unused = reinterpret_cast<void*>(&UnusedSlot);
  record->Initialize = lib.missingSlot == 1 ? nullptr : &FakeInitialize;
  record->Uninitialize = lib.missingSlot == 2 ? nullptr : &FakeUninitialize;
  record->unused3 = lib.missingSlot == 3 ? nullptr : unused;
  record->CreateSession = lib.missingSlot == 4 ? nullptr : &FakeCreateSession;
  record->DestroySession = lib.missingSlot == 5 ? nullptr : &FakeDestroySession;
  record->ConnectSession = lib.missingSlot == 6 ? nullptr : &FakeConnectSession;
  record->DisconnectSession = lib.missingSlot == 7 ? nullptr : &FakeDisconnectSession;
  record->unused8 = lib.missingSlot == 8 ? nullptr : unused;
  record->ExecuteCommand = lib.missingSlot == 9 ? nullptr : &FakeExecuteCommand;
  record->unused10 = lib.missingSlot == 10 ? nullptr : unused;
  record->unused11 = lib.missingSlot == 11 ? nullptr : unused;
  // The caller fills in the header before asking; a size of 160 in place of 156 makes the binding
  // reject the record.
  if (lib.changeHeader) record->recordSize = 160;
  return 0;
}

// The fake library as loaded: it exports GetNexaInterface unless told not to.
class FakeModule final : public LoadedModule {
 public:
  explicit FakeModule(FakeSystem& system) : system_(system) {}
  FakeModule(const FakeModule&) = delete;
  FakeModule& operator=(const FakeModule&) = delete;
  // Destroying the module stands for freeing the library. It counts in the system it refers to, so
  // the system must outlive it.
  ~FakeModule() override { ++system_.freed; }

  void* ProcAddress(const char* name) override {
    if (!system_.exportsGetter || std::strcmp(name, "GetNexaInterface") != 0) {
      system_.lastError = 127;
      return nullptr;
    }
    return reinterpret_cast<void*>(&FakeGetNexaInterface);
  }

 private:
  FakeSystem& system_;
};

}  // namespace

// Compares whole entries: a command is logged as "Execute " plus its text, so counting "Execute"
// alone gives 0.
int FakeLibrary::Count(const std::string& call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Builds a list of NUL-ended names closed by one more NUL: devices A and B give "A\0B\0\0", and no
// devices give a single NUL. On a chosen failure the list is left untouched.
uint32_t FakeSystem::DeviceIdList(const char*, std::string& list) {
  if (deviceListResult != 0) return deviceListResult;
  list.clear();
  for (const std::string& device : devices) list += device + '\0';
  list += '\0';
  return 0;
}

uint32_t FakeSystem::InterfaceListSize(const char* deviceId, uint32_t& characters) {
  const auto found = interfaceCharacters.find(deviceId);
  // A device without an entry reports 1 character, the size of an empty list that holds just its
  // closing NUL.
  characters = found == interfaceCharacters.end() ? 1 : found->second;
  return 0;
}

uint32_t FakeSystem::LocateDevNode(const char* deviceId, uint32_t& devNode) {
  const auto at = std::find(devices.begin(), devices.end(), deviceId);
  // Nodes are numbered from 100 by place in the device list. The number is set even when
  // locateResult reports a failure.
  devNode = static_cast<uint32_t>(at - devices.begin()) + 100;
  return locateResult;
}

// `size` is the buffer's room on entry and the bytes written, NUL included, on success. The
// 29-character "C:\Program Files\Norvane\NEXA" sets it to 30. The node is ignored, so every device
// shares one InstallDir.
uint32_t FakeSystem::ReadDeviceKeyString(uint32_t, const char* valueName, char* buffer,
                                         uint32_t& size) {
  if (installDirResult != 0) return installDirResult;
  if (std::strcmp(valueName, "InstallDir") != 0) return 2;
  if (installDir.size() + 1 > size) return 234;  // more data
  std::memcpy(buffer, installDir.c_str(), installDir.size() + 1);
  size = static_cast<uint32_t>(installDir.size() + 1);
  return 0;
}

uint32_t FakeSystem::FileAttributes(const char* path) {
  const auto found = attributes.find(path);
  return found == attributes.end() ? kInvalidFileAttributes : found->second;
}

bool FakeSystem::FileExists(const char* path) { return attributes.count(path) != 0; }

// The attempt is logged whether or not it succeeds. After a success the path counts as missing, so
// a later load of it fails; after a failure the link is still there.
bool FakeSystem::RemoveDirectoryLink(const char* path) {
  removedDirectories.push_back(path);
  if (removeSucceeds) attributes.erase(path);
  return removeSucceeds;
}

bool FakeSystem::RemoveFileLink(const char* path) {
  removedFiles.push_back(path);
  if (removeSucceeds) attributes.erase(path);
  return removeSucceeds;
}

// The result means two things: the length without the NUL when the text fits, or the room needed
// with the NUL when it doesn't. For the 19 characters of the default folder that is 19 with enough
// room and 20 with too little.
uint32_t FakeSystem::SystemDirectory(char* buffer, uint32_t size) {
  if (systemDirectory.size() + 1 > size) return static_cast<uint32_t>(systemDirectory.size() + 1);
  std::memcpy(buffer, systemDirectory.c_str(), systemDirectory.size() + 1);
  return static_cast<uint32_t>(systemDirectory.size());
}

std::unique_ptr<LoadedModule> FakeSystem::LoadLibraryWithFlags(const char* path, uint32_t flags) {
  loadedPaths.push_back(path);
  loadFlags.push_back(flags);
  // This is tested first, so it wins over loadError. Failed attempts are in loadedPaths and
  // loadFlags too, as those are filled before the outcome is chosen.
  if (loadFailsSilently) {
    lastError = 0;
    return nullptr;
  }
  if (loadError != 0 || !FileExists(path)) {
    lastError = loadError != 0 ? loadError : 126;
    return nullptr;
  }
  return std::make_unique<FakeModule>(*this);
}

uint32_t FakeSystem::LastError() { return lastError; }

FakeFramework::FakeFramework() {
  // The slots keep using this address, so the object must stay where it is; that is also why it
  // can't be copied.
  activeLibrary = &library;
  system.AddFile(system.SystemLibraryPath());
}

FakeFramework::~FakeFramework() { activeLibrary = nullptr; }

// Swapping a stream's buffer returns the old one, which is kept for the destructor. The two string
// streams are declared before the saved pointers, so they exist by the time their buffers are
// handed over.
CapturedConsole::CapturedConsole()
    : savedOut_(std::cout.rdbuf(out_.rdbuf())), savedErr_(std::cerr.rdbuf(err_.rdbuf())) {}

// The old buffers must go back before out_ and err_ are destroyed, or the console streams would
// write into dead ones. Nested captures have to end in reverse order.
CapturedConsole::~CapturedConsole() {
  std::cout.rdbuf(savedOut_);
  std::cerr.rdbuf(savedErr_);
}

}  // namespace gearbox::testing
