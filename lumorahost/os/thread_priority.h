// The priority of a thread that a peer waits on in real time: the frame worker, each of
// whose answers holds up a camera, must not wait behind the process's other threads (the
// processing thread and the SDK's own) or the machine's ordinary work.
#pragma once

#include <cstdint>

namespace threads {

// Priorities relative to normal (0); higher is more urgent.
inline constexpr int kRaisedPriority = 2;

// Raises the calling thread to kRaisedPriority, and only it. 0, or the system's reason
// when the system refuses (the thread then runs on at its priority).
uint32_t RaiseCurrentThreadPriority();
// Puts the calling thread back at the process's normal priority: a thread started by a
// raised one inherits the raise natively (Windows starts every thread at normal). Going
// down is never refused.
void ResetCurrentThreadPriority();
// The calling thread's priority.
int CurrentThreadPriority();
// Whether `error` from RaiseCurrentThreadPriority means that the caller lacks the right
// to raise priorities (natively a container or a user without it; never on Windows, where
// a process may raise its own threads within its class).
bool PriorityRightMissing(uint32_t error);

}  // namespace threads
