// Opening and using the channel's named objects.
#include "win32/named_channel.h"

#include "channel/dmft_channel.h"

namespace dmft_sim::win32 {

NamedChannel::NamedChannel() { ::QueryPerformanceFrequency(&frequency_); }

NamedChannel::~NamedChannel() { Close(); }

bool NamedChannel::Open() {
  Close();
  mapping_ = ::OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, DMFT_SHARED_MEMORY_NAME);
  start_ = ::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, DMFT_EVENT_START_PROCESS);
  complete_ = ::OpenEventA(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, DMFT_EVENT_COMPLETE_PROCESS);
  if (mapping_ != nullptr) {
    record_ = static_cast<DMFTSharedData*>(
        ::MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, DMFT_SHARED_MEMORY_BYTES));
  }
  if (record_ == nullptr || start_ == nullptr || complete_ == nullptr) {
    Close();
    return false;
  }
  return true;
}

void NamedChannel::Close() {
  if (record_ != nullptr) ::UnmapViewOfFile(record_);
  record_ = nullptr;
  for (HANDLE* handle : {&mapping_, &start_, &complete_}) {
    if (*handle != nullptr) ::CloseHandle(*handle);
    *handle = nullptr;
  }
}

bool NamedChannel::TakePendingCompletion() {
  return ::WaitForSingleObject(complete_, 0) == WAIT_OBJECT_0;
}

void NamedChannel::SignalStart() { ::SetEvent(start_); }

bool NamedChannel::WaitForCompletion(uint32_t timeoutMs) {
  return ::WaitForSingleObject(complete_, timeoutMs) == WAIT_OBJECT_0;
}

void NamedChannel::SleepMs(uint32_t milliseconds) { ::Sleep(milliseconds); }

uint64_t NamedChannel::NowMicroseconds() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  // In whole seconds and the rest, so that a counter of a long uptime cannot overflow.
  const auto ticks = static_cast<uint64_t>(now.QuadPart);
  const auto perSecond = static_cast<uint64_t>(frequency_.QuadPart);
  return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

bool ServiceAnswers(uint32_t timeoutMs) {
  NamedChannel channel;
  if (!channel.Open() || channel.Record()->dwServerStatus != 1) return false;
  channel.Record()->dwCmd = CMD_INIT;
  channel.SignalStart();
  return channel.WaitForCompletion(timeoutMs);
}

}  // namespace dmft_sim::win32
