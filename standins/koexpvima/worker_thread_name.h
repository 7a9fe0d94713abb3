// The name a context's worker thread gives itself (kWorkerThreadName), so that the
// system's list of a process's threads tells the SDK's own work from its caller's.
#pragma once

namespace koexp_standin {

// Names the calling thread; a system that refuses the name leaves it as it was.
void NameWorkerThread();

}  // namespace koexp_standin
