// Results of the framework loader and of the command wrappers. A status that the library
// itself returns passes through unchanged, so these are plain 32-bit values.
#pragma once

#include <cstdint>

namespace gearbox {

using NexaStatus = uint32_t;

inline constexpr NexaStatus kNexaSuccess = 0;
inline constexpr NexaStatus kNexaProcNotFound = 1000;
inline constexpr NexaStatus kNexaUnsupported = 1002;
inline constexpr NexaStatus kNexaNotAvailable = 1400;
inline constexpr NexaStatus kNexaNoMemory = 1800;
inline constexpr NexaStatus kNexaLoadFailed = 1801;
inline constexpr NexaStatus kNexaNullArgument = 2300;
inline constexpr NexaStatus kNexaOutOfRange = 2301;
inline constexpr NexaStatus kNexaLibraryNotFound = 3000;
inline constexpr NexaStatus kNexaNoInterface = 3401;

// The status of a library load that failed with this Windows error.
NexaStatus MapLoadError(uint32_t windowsError);

}  // namespace gearbox
