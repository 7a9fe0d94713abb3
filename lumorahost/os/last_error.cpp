// The last system error of the calling thread.
#include "os/last_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#endif

namespace engine {

#ifdef _WIN32
int32_t LastSystemError() { return static_cast<int32_t>(::GetLastError()); }
void SetLastSystemError(int32_t error) { ::SetLastError(static_cast<DWORD>(error)); }
#else
int32_t LastSystemError() { return errno; }
void SetLastSystemError(int32_t error) { errno = error; }
#endif

}  // namespace engine
