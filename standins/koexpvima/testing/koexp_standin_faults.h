// For tests: the KoExpVima stand-in's faults and call log, reset for the life of one
// object, with setters for what a test injects. In the Windows build they live in the
// registry (HKLM\SOFTWARE\KoExpVimaStandin), so the library in this or any other process
// sees them; in the native build in this process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace koexp_standin {

// The system's name of each context's worker thread, where the stand-in does its frames'
// work: what a benchmark counts apart as the SDK's own, not its caller's.
inline constexpr char kWorkerThreadName[] = "koexp_frames";

class StandinFaults {
 public:
  StandinFaults();
  ~StandinFaults();
  StandinFaults(const StandinFaults&) = delete;
  StandinFaults& operator=(const StandinFaults&) = delete;

  // `operation` (an interface member's name, or "CreateRenderer") answers `status` and
  // does nothing else; 0 ends the fault. For SyncOperation, 1 is a sync that never
  // finishes.
  void SetStatus(const std::string& operation, int32_t status);
  // Every frame submitted from now on waits this long before it is written.
  void SetFrameDelayMs(uint32_t delayMs);

  struct Device {
    int32_t type = 0;
    std::string name;  // no ';'; cut at 128 bytes
  };
  // The devices listed from now on; an empty list: no device at all.
  void SetDevices(const std::vector<Device>& devices);
  // The list never ends: index i answers device i modulo the list's length.
  void SetEndlessDevices(bool endless);
  // No device is listed (true) or the list is back (false); the list itself is kept.
  void SetNoDevice(bool absent);
  // A GPU reset: every device and context of every renderer made before it dies, each
  // renderer seeing it on its next call; new ones can be made at once.
  void ResetGpu();
  // Renderers made from now on (true) are quiet: each keeps every fault as it first read
  // it and its calls in its process until it is released, when they are added to the
  // call log; their operations make no system call for the faults and the log.
  void SetQuietRenderers(bool quiet);

  // Calls\<name>: an operation's count or a recorded value (README.md).
  uint32_t Calls(const std::string& name) const;
  std::string CallText(const std::string& name) const;
};

}  // namespace koexp_standin
