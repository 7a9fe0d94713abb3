// The frame exchange channel's objects: the shared region with the DMFT and its two
// events, the LOCAL pair between the frame worker and the processing thread, and the
// one-instance marker. Created by the service's start, closed by its stop and threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "channel/dmft_channel.h"
#include "os/event.h"
#include "os/security_descriptor.h"
#include "os/shared_region.h"

namespace channel {

inline constexpr char kOneInstanceName[] = "Global\\KVR_DMFT_MUTEX_OneInstance";
// Generic-all, inherited by objects and containers, for LocalSystem, LocalService, the
// Administrators and interactive users; nobody else.
inline constexpr char kChannelSddl[] =
    "D:P(A;OICI;GA;;;SY)(A;OICI;GA;;;LS)(A;OICI;GA;;;BA)(A;OICI;GA;;;IU)";
inline constexpr uint32_t kRecreateWaitMs = 3000;

struct FrameChannel {
  kernel::SharedRegion hSharedMemory;  // the mapping and its view of the record
  std::atomic<DMFTSharedData*> pDMFTSharedData{nullptr};
  kernel::Event hEventStartProc;
  kernel::Event hEventCompleteProc;
  kernel::Event hLocalEventStartProc;
  kernel::Event hLocalEventCompleteProc;
  kernel::Event hServiceOneInstance;
};

// The security of the region, the channel events and the marker.
kernel::SecurityDescriptor ChannelDescriptor();

// How the channel waits before it creates the region once more; tests put their own.
using RecreateWait = std::function<void(uint32_t milliseconds)>;
void SleepMilliseconds(uint32_t milliseconds);

// Creates, maps and initialises the region and creates the two channel events, with
// their messages. A region that exists already gets dwServerStatus 0 (its DMFT's service
// is gone), and is created once more after kRecreateWaitMs. False when there is no
// region, with the system's reason in `*error` when given (kErrorAlreadyExists when the
// region still existed after the wait). A failed event is reported and creation goes on.
bool CreateSharedMemory(FrameChannel& channel, const RecreateWait& wait = SleepMilliseconds,
                        uint32_t* error = nullptr);

// Creates the LOCAL pair, start not signalled and completion signalled. Both are unnamed:
// only the worker and the processing thread use them, and a name would let any process
// that can open it set the processing thread's idle signal (and tear the frames) or take
// the name first. 0, or the error of the first that could not be made, with its message.
uint32_t CreateLocalEvents(FrameChannel& channel);

// Creates the one-instance marker with the channel's security; the caller looks at the
// result (failed, or existed already: another instance runs).
kernel::Event CreateOneInstanceMarker();

// Closes every object of the channel and forgets the record.
void CloseChannel(FrameChannel& channel);

}  // namespace channel
