// The calling thread's last system error, as the SDK's failure messages show it beside
// the SDK's status: GetLastError on Windows, errno in the native build.
#pragma once

#include <cstdint>

namespace engine {

int32_t LastSystemError();

}  // namespace engine
