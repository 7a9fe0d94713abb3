// The statuses the stand-in answers by itself; an injected fault may answer any other.
#pragma once

#include <cstdint>

namespace koexp_standin {

inline constexpr int32_t kSuccess = 0;
inline constexpr int32_t kStillRunning = 1;       // SyncOperation: call again
inline constexpr int32_t kInvalidArgument = -1;   // a null pointer or a record refused
inline constexpr int32_t kInvalidHandle = -2;     // null, unknown or destroyed handle
inline constexpr int32_t kNotSupported = -3;      // the reserved slots
inline constexpr int32_t kNotPrepared = -4;       // a frame before any PrepareProcessing
inline constexpr int32_t kNoSuchDevice = -5;      // no device at that index or of that record
inline constexpr int32_t kBusy = -6;              // a frame while the previous one runs
inline constexpr int32_t kNothingSubmitted = -7;  // SyncOperation with no frame to finish
inline constexpr int32_t kDeviceInUse = -8;       // DestroyDevice with a live context
inline constexpr int32_t kInternalFailure = -9;   // the stand-in itself failed

}  // namespace koexp_standin
