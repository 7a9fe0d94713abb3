// The worker thread's name natively: the thread's name in /proc.
#include <pthread.h>

#include "testing/koexp_standin_faults.h"
#include "worker_thread_name.h"

namespace koexp_standin {

void NameWorkerThread() { pthread_setname_np(pthread_self(), kWorkerThreadName); }

}  // namespace koexp_standin
