// The result codes of the frame-metrics API that gearbox names, and their texts.
#pragma once

#include <cstdint>

namespace gearbox {

// The frame-metrics API's result code; 0 is success. Values without a name are valid too.
using FW_STATUS = std::uint32_t;

inline constexpr FW_STATUS FW_STATUS_SUCCESS = 0;
inline constexpr FW_STATUS FW_STATUS_CREATE_SESSION_FAILED = 1;
inline constexpr FW_STATUS FW_STATUS_NO_DATA = 2;
inline constexpr FW_STATUS FW_STATUS_DATA_LOSS = 3;
inline constexpr FW_STATUS FW_STATUS_INVALID_SESSION = 5;
inline constexpr FW_STATUS FW_STATUS_SESSION_ALREADY_EXISTS = 6;
inline constexpr FW_STATUS FW_STATUS_SERVICE_NOT_INITIALIZED = 7;
inline constexpr FW_STATUS FW_STATUS_SERVICE_NOT_FOUND = 8;
inline constexpr FW_STATUS FW_STATUS_SERVICE_SESSIONS_FULL = 9;
inline constexpr FW_STATUS FW_STATUS_SERVICE_ERROR = 10;
inline constexpr FW_STATUS FW_STATUS_SERVICE_NOT_SUPPORTED = 11;
inline constexpr FW_STATUS FW_STATUS_INVALID_PID = 13;
inline constexpr FW_STATUS FW_STATUS_INVALID_ETL_FILE = 15;
inline constexpr FW_STATUS FW_STATUS_PROCESS_NOT_EXIST = 16;
inline constexpr FW_STATUS FW_STATUS_ERROR = 19;

// "FW_STATUS::<name>" for a named value, null for any other.
const char* StatusText(FW_STATUS status);

}  // namespace gearbox
