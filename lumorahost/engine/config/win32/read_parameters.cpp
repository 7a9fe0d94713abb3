// ReadParameters: the file part, the key, and the two registry settings.
#include "engine/config/win32/read_parameters.h"

#include <cstdio>

#include "diagnostics/log_message.h"
#include "engine/config/dmft_config_reader.h"
#include "engine/config/effect_parameters.h"
#include "engine/config/registry_words.h"
#include "engine/config/unique_file.h"

namespace {

constexpr char kFunction[] = "ReadParameters";
using config::win32::kEffectsKeyPath;

// 0 when dmft.cfg was read, 1 when it could not be opened (every parameter kept).
int32_t ReadConfigFile(config::EffectParameterSet& EffectParameters) {
  // Closes the stream on both returns; a unique_ptr skips its deleter when it holds null, so a
  // failed open never reaches fclose.
  const config::UniqueFile file(std::fopen("dmft.cfg", "r"));
  if (!file) {
    LogMessageA("%s, Cannot open dmft.cfg file.\n", kFunction);
    return 1;
  }
  config::ReadDmftConfig(file.get(), EffectParameters);
  return 0;
}

// Opens the effects key into hRegistryKey, reporting why when it cannot.
bool OpenEffectsKey(kernel::win32::UniqueRegistryKey& hRegistryKey) {
  HKEY key = nullptr;
  const LSTATUS status = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEffectsKeyPath, 0, KEY_READ, &key);
  if (status == ERROR_SUCCESS) {
    hRegistryKey.reset(key);
    return true;
  }
  // Drops a key left from an earlier call, so after a failure the caller finds null and not an old
  // handle.
  hRegistryKey.reset();
  if (status == ERROR_FILE_NOT_FOUND) {
    LogMessageA("%s, SOFTWARE\\Norvane\\Display\\DMFT. Key not found.\n", kFunction);
  } else {
    LogMessageA("%s, SOFTWARE\\Norvane\\Display\\DMFT. Error opening key. Result =%d\n", kFunction,
                static_cast<int>(status));
  }
  return false;
}

void ApplyPriorityClass(uint32_t priorityClass) {
  if (::SetPriorityClass(::GetCurrentProcess(), priorityClass)) {
    LogMessageW(L"SetPriorityClass: 0x%x succeeded.\n", priorityClass);
    return;
  }
  // Fetched before logging, since the calls made by the logger could replace the thread's last
  // error.
  const int error = static_cast<int>(::GetLastError());
  LogMessageW(L"SetPriorityClass: 0x%x failed (%d).\n", priorityClass, error);
}

}  // namespace

int32_t ReadParameters(config::EffectConfiguration& configuration,
                       kernel::win32::UniqueRegistryKey& hRegistryKey) {
  const int32_t result = ReadConfigFile(configuration.EffectParameters);
  if (!OpenEffectsKey(hRegistryKey)) return result;

  if (const auto effect = config::win32::QueryRegistryWord(hRegistryKey.get(), "KoSDKEffectEnum")) {
    LogMessageA("%s, KoSDKEffectEnum=0x%x, NewKoSDKEffectEnum value = 0x%x\n", kFunction,
                configuration.KoSDKEffectEnum.load(), *effect);
    // Only the requested selection is written; KoSDKEffectEnum, the current one, is just logged.
    configuration.NewKoSDKEffectEnum.store(*effect);
  }

  const auto debugWord = config::win32::QueryRegistryWord(hRegistryKey.get(), "kelpie_Dbg");
  // A missing word keeps DumpFrameInterval, whereas a present word of 0 goes on and stores 0.
  if (!debugWord) return result;
  LogMessageA("%s, Read Reg Key kelpie_Dbg=0x%x\n", kFunction, *debugWord);
  const config::DebugSettings debug = config::DecodeDebugWord(*debugWord);
  configuration.DumpFrameInterval.store(debug.dumpFrameInterval);
  // 0x00800000 asks for class 0x80 with interval 0; a zero class means no request, so the process
  // keeps its priority.
  if (debug.priorityClass != 0) ApplyPriorityClass(debug.priorityClass);
  return result;
}
