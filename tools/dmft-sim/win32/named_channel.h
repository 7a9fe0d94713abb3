// The channel's named objects as a DMFT opens them: the region and the two events.
#pragma once

#include <windows.h>

#include <string>

#include "session.h"
#include "unique_handle.h"

namespace dmft_sim::win32 {

class NamedChannel final : public ChannelPeer {
 public:
  NamedChannel() = default;
  ~NamedChannel();
  NamedChannel(const NamedChannel&) = delete;
  NamedChannel& operator=(const NamedChannel&) = delete;

  bool Open() override;
  void Close() override;
  DMFTSharedData* Record() override { return static_cast<DMFTSharedData*>(view_.get()); }
  bool TakePendingCompletion() override;
  void SignalStart() override;
  bool WaitForCompletion(uint32_t timeoutMs) override;
  std::string OpenFailure() const override { return failure_; }

 private:
  win32_handles::UniqueKernelHandle mapping_;
  win32_handles::UniqueKernelHandle start_;
  win32_handles::UniqueKernelHandle complete_;
  win32_handles::UniqueMappedView view_;  // the record
  std::string failure_;                   // why the last Open failed
};

// Opens the channel, sends one CMD_INIT when the service is ready and closes the channel
// again: whether the completion came within `timeoutMs`. For tests that only ask whether
// a service answers.
bool ServiceAnswers(uint32_t timeoutMs = 5000);

}  // namespace dmft_sim::win32
