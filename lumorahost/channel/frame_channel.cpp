// Creation of the frame exchange channel.
#include "channel/frame_channel.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include "diagnostics/log_message.h"
#include "os/system_error.h"

namespace channel {

kernel::SecurityDescriptor ChannelDescriptor() {
  return kernel::SecurityDescriptor::FromSddl(kChannelSddl);
}

void SleepMilliseconds(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

namespace {

// A channel event. An event that existed already (a DMFT kept its handles across a
// restart of the service) may hold a signal left from before, which would answer the
// DMFT's next request at once and leave it one answer out of step: it starts cleared.
kernel::Event CreateChannelEvent(const char* name, const kernel::SecurityDescriptor& descriptor) {
  kernel::Event event = kernel::Event::Create(name, kernel::EventReset::Auto, false, &descriptor);
  if (!event) {
    LogMessageA("CreateEvent failed.GetLastError=%d \n", static_cast<int>(event.Error()));
  } else {
    event.Reset();
  }
  return event;
}

// A region that exists when the service starts is held by a DMFT of an earlier service
// that ended without its stop (a crash, or its process ended from outside), so nobody
// wrote dwServerStatus 0 and the DMFT goes on sending into it. Writing 0 tells a DMFT that
// follows the channel's protocol that that service is gone: it closes the region and its
// events at its next answer's time-out, and this start can create the channel afresh.
// Only that word is written; a region too small to hold the header is left alone.
void TellTheHolderTheServiceIsGone() {
  kernel::SharedRegion held =
      kernel::SharedRegion::Open(DMFT_SHARED_MEMORY_NAME, DMFT_HEADER_BYTES);
  if (!held) return;
  auto* status = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(held.data()) +
                                             offsetof(DMFTSharedData, dwServerStatus));
  std::atomic_ref<uint32_t>(*status).store(0);
}

}  // namespace

bool CreateSharedMemory(FrameChannel& channel, const RecreateWait& wait, uint32_t* error) {
  const kernel::SecurityDescriptor descriptor = ChannelDescriptor();
  kernel::SharedRegion region =
      kernel::SharedRegion::Create(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES, &descriptor);
  if (region.AlreadyExisted()) {
    LogMessageA(">>>> CreateFileMapping returns ALREADY_EXISTS. Re-create it...\n");
    region = kernel::SharedRegion();
    TellTheHolderTheServiceIsGone();
    wait(kRecreateWaitMs);
    region = kernel::SharedRegion::Create(DMFT_SHARED_MEMORY_NAME, DMFT_SHARED_MEMORY_BYTES,
                                          &descriptor);
    if (region.AlreadyExisted()) {
      LogMessageA(
          ">>>> CreateFileMapping still returns ALREADY_EXISTS. Pleaser try to re-run Lumora "
          "later.\n");
      if (error != nullptr) *error = kernel::kErrorAlreadyExists;
      return false;
    }
  }
  if (!region) {
    if (region.ViewFailed()) {
      LogMessageA("Could not map view of file.GetLastError=%d\n", static_cast<int>(region.Error()));
    } else {
      LogMessageA("Could not open file mapping object. GetLastError=%d\n",
                  static_cast<int>(region.Error()));
    }
    if (error != nullptr) *error = region.Error();
    return false;
  }
  auto* record = static_cast<DMFTSharedData*>(region.data());
  std::memset(record, 0, DMFT_SHARED_MEMORY_BYTES);
  record->dwCmd = CMD_INIT;
  channel.hSharedMemory = std::move(region);
  channel.pDMFTSharedData.store(record);

  channel.hEventStartProc = CreateChannelEvent(DMFT_EVENT_START_PROCESS, descriptor);
  channel.hEventCompleteProc = CreateChannelEvent(DMFT_EVENT_COMPLETE_PROCESS, descriptor);
  LogMessageA("Exist %s function. ==> All OK.\n", "CreateSharedMemory");
  return true;
}

namespace {

// A LOCAL event; the error of the event, 0 when it was made.
uint32_t CreateLocalEvent(kernel::Event& event, bool initiallySet) {
  event = kernel::Event::CreateUnnamed(kernel::EventReset::Auto, initiallySet);
  if (!event) {
    LogMessageA("CreateEvent (Local) failed.GetLastError=%d.", static_cast<int>(event.Error()));
    return event.Error();
  }
  return 0;
}

}  // namespace

uint32_t CreateLocalEvents(FrameChannel& channel) {
  if (const uint32_t error = CreateLocalEvent(channel.hLocalEventStartProc, false)) return error;
  return CreateLocalEvent(channel.hLocalEventCompleteProc, true);
}

kernel::Event CreateOneInstanceMarker() {
  const kernel::SecurityDescriptor descriptor = ChannelDescriptor();
  return kernel::Event::Create(kOneInstanceName, kernel::EventReset::Auto, false, &descriptor);
}

void CloseChannel(FrameChannel& channel) {
  channel.pDMFTSharedData.store(nullptr);
  channel.hSharedMemory = kernel::SharedRegion();
  channel.hEventStartProc = kernel::Event();
  channel.hEventCompleteProc = kernel::Event();
  channel.hLocalEventStartProc = kernel::Event();
  channel.hLocalEventCompleteProc = kernel::Event();
  channel.hServiceOneInstance = kernel::Event();
}

}  // namespace channel
