// gearbox.dll: processor power controls for host applications.
//
// Every function opens the process-wide framework session on first use and keeps it
// open; call them from one thread at a time. Results: 0 for success; 1 for failure
// (-1 for the two PrefMax functions). Indexes select PL1 (0) or PL2 (1); power limits are
// in milliwatts. Console lines go to the standard output of the process.
#pragma once

#include <cstdint>
#include <string>

// GEARBOX_BUILDING_DLL: the definitions, exported. Otherwise: a host that imports them from
// the DLL.
#if defined(_WIN32) && defined(GEARBOX_BUILDING_DLL)
#define GEARBOX_API __declspec(dllexport)
#elif defined(_WIN32)
#define GEARBOX_API __declspec(dllimport)
#else
#define GEARBOX_API
#endif

extern "C" {

// Sets PrefMax (2100 to 10000).
GEARBOX_API int32_t SetPrefMaxWrapper(uint32_t value);
// Reads PrefMax into *value.
GEARBOX_API int32_t GetPrefMaxWrapper(uint32_t* value);
// Reads PL1 or PL2 into *milliwatts.
GEARBOX_API int32_t GetPowerLimit(int32_t index, uint32_t* milliwatts);
// Sets PL1 (500 to 30000 mW) or PL2 (250 to 115000 mW).
GEARBOX_API int32_t SetPowerLimit(int32_t index, uint32_t milliwatts);
// Reads the enable flag of PL1 or PL2 into *enable.
GEARBOX_API int32_t GetTurboEnable(int32_t index, uint32_t* enable);
// Sets the enable flag of PL1 or PL2.
GEARBOX_API int32_t SetTurboEnable(int32_t index, uint32_t enable);
// Mode 1: PL2 := PL1. Mode 0: PL2 := the PL2 read when the session was opened.
// Any other mode changes nothing.
GEARBOX_API int32_t SetTurboEnable2(uint32_t mode);
// Broadcasts the application event carrying `value` for variable `index` (1 to 5).
GEARBOX_API int32_t TestSendOEMVar(int32_t index, uint32_t value);

// Runs an automatic tuning session for the running process `process_name_arg` (an
// executable name such as "Spaceship.exe") until Ctrl-C or the end of that process; with
// `csv_switch` "1" every decision is logged to "<name>_<local date and time>.csv" in the
// current folder. Reads pnp_conf.json from the current folder and needs a console.
// Returns 0 once the session ran and was torn down, -1 when it could not start.
//
// The arguments are std::string objects passed by value: only a host built with the same
// MinGW-w64 g++ and C++ runtime (libstdc++, the same string ABI) can call it. Other hosts
// use the eight functions above.
GEARBOX_API int32_t AutoPnPTuning(std::string process_name_arg, std::string csv_switch);

}  // extern "C"
