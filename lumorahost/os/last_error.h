// The calling thread's last system error, as the SDK's failure messages show it beside
// the SDK's status: GetLastError on Windows, errno in the native build.
#pragma once

#include <cstdint>

namespace engine {

int32_t LastSystemError();
// Sets it, as a component that fails a call does (the SDK's fakes in tests).
void SetLastSystemError(int32_t error);

}  // namespace engine
