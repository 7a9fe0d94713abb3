// Opening and using the channel's named objects.
#include "win32/named_channel.h"

#include "channel/dmft_channel.h"

namespace dmft_sim::win32 {

// Attaches to a region and two events that must already exist, since the calls here open objects
// and do not create them. Open ends with everything held or, through Close, nothing. The
// signalling calls use the handles unchecked, so a successful Open comes first.
NamedChannel::~NamedChannel() { Close(); }

bool NamedChannel::Open() {
  Close();
  mapping_.reset(::OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, DMFT_SHARED_MEMORY_NAME));
  start_.reset(::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, DMFT_EVENT_START_PROCESS));
  complete_.reset(
      ::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, DMFT_EVENT_COMPLETE_PROCESS));
  if (mapping_) {
    view_.reset(
        ::MapViewOfFile(mapping_.get(), FILE_MAP_ALL_ACCESS, 0, 0, DMFT_SHARED_MEMORY_BYTES));
  }
  if (!view_ || !start_ || !complete_) {
    Close();
    return false;
  }
  return true;
}

void NamedChannel::Close() {
  view_.reset();
  mapping_.reset();
  start_.reset();
  complete_.reset();
}

// A zero timeout polls without blocking. On an auto-reset event a successful wait also consumes
// the signal, so a leftover completion is not taken for the next answer.
bool NamedChannel::TakePendingCompletion() {
  return ::WaitForSingleObject(complete_.get(), 0) == WAIT_OBJECT_0;
}

void NamedChannel::SignalStart() { ::SetEvent(start_.get()); }

bool NamedChannel::WaitForCompletion(uint32_t timeoutMs) {
  return ::WaitForSingleObject(complete_.get(), timeoutMs) == WAIT_OBJECT_0;
}

bool ServiceAnswers(uint32_t timeoutMs) {
  NamedChannel channel;
  if (!channel.Open() || channel.Record()->dwServerStatus != 1) return false;
  channel.Record()->dwCmd = CMD_INIT;
  channel.SignalStart();
  return channel.WaitForCompletion(timeoutMs);
}

}  // namespace dmft_sim::win32
