// The channel's named objects as a DMFT opens them: the region and the two events.
#pragma once

#include <windows.h>

#include "session.h"

namespace dmft_sim::win32 {

class NamedChannel final : public ChannelPeer {
 public:
  NamedChannel();
  ~NamedChannel();
  NamedChannel(const NamedChannel&) = delete;
  NamedChannel& operator=(const NamedChannel&) = delete;

  bool Open() override;
  void Close() override;
  DMFTSharedData* Record() override { return record_; }
  bool TakePendingCompletion() override;
  void SignalStart() override;
  bool WaitForCompletion(uint32_t timeoutMs) override;
  void SleepMs(uint32_t milliseconds) override;
  uint64_t NowMicroseconds() override;

 private:
  HANDLE mapping_ = nullptr;
  HANDLE start_ = nullptr;
  HANDLE complete_ = nullptr;
  DMFTSharedData* record_ = nullptr;
  LARGE_INTEGER frequency_{};
};

}  // namespace dmft_sim::win32
