// gearbox.dll: processor power controls for host applications.
//
// Every function opens the process-wide framework session on first use and keeps it
// open; call them from one thread at a time. Results: 0 for success; 1 for failure
// (-1 for the two PrefMax functions). Indexes select PL1 (0) or PL2 (1); power limits are
// in milliwatts. Console lines go to the standard output of the process.
#pragma once

#include <cstddef>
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
// One session at a time: a call while one runs in the process is refused at once, with
// "A tuning session is already running in this process". Returns 0 once the session ran and
// was torn down, -1 when it could not start, another one runs, or an argument is not a
// string object of the layout below.
//
// The arguments are std::string objects passed by value as Microsoft's C++ compiler passes
// them on x64: the caller builds each in a temporary of its own and passes its address, and
// the function owns both and destroys them before it returns. Each object is laid out as
// Microsoft's C++ library lays out std::string in a release build (_ITERATOR_DEBUG_LEVEL 0):
// GearboxStdString below. An object that does not hold to that layout is refused with a
// line on standard output and -1, and is not destroyed.
//
// A text of more than 15 characters lives in a block of the host's C runtime's heap (its
// size below). On Windows the Universal C Runtime allocates from the process heap, whether
// the host links it dynamically (/MD) or statically (/MT). gearbox.dll copies each object
// and text by a read that fails cleanly, and frees a long text's block, through free() of
// ucrtbase.dll (as already loaded in the process: gearbox.dll never loads it, and holds a
// reference on it until the block is freed) or HeapFree on the process heap, only once that
// heap has confirmed it is a block in use of exactly the size Microsoft's allocator makes
// for the capacity. An object whose block a heap holds at another size is no string of
// this layout (a libstdc++ string, a checked-iterators build's) and is refused as above. A
// host that links the runtime statically gets its long texts freed like any other: it
// hands its strings over as Microsoft's compiler does (never freeing or touching an
// argument after the call) and builds them with the runtime's own allocator. A block no
// heap holds stays allocated, said on standard error, and is never freed on a heap it does
// not belong to: a host whose runtime keeps a heap of its own (as the C runtimes before the
// Universal one did, linked statically) passes texts of at most 15 characters.
#if defined(_MSC_VER)
static_assert(sizeof(std::string) == 32,
              "AutoPnPTuning takes std::string as a release build lays it out: build the host "
              "with _ITERATOR_DEBUG_LEVEL 0");
GEARBOX_API int32_t AutoPnPTuning(std::string process_name_arg, std::string csv_switch);
#else
// std::string of Microsoft's C++ library on x64 (release build), for hosts built with any
// other compiler, which pass the address of each argument themselves.
struct GearboxStdString {
  union {
    char inline_text[16];  // capacity 15: the text and its terminator
    char* heap_text;       // capacity above 15: the text and its terminator, in a block of the
                           // C runtime's heap (capacity + 1 bytes; from 4096 bytes on, 39
                           // bytes more, the text aligned to 32 bytes and the 8 bytes before
                           // it holding the address of the block)
  } text;
  uint64_t size;      // characters, without the terminator
  uint64_t capacity;  // characters the text can hold without moving, without the terminator
};
static_assert(sizeof(char*) == 8, "gearbox.dll is a 64-bit library");
static_assert(sizeof(GearboxStdString) == 32);
static_assert(offsetof(GearboxStdString, text) == 0);
static_assert(offsetof(GearboxStdString, size) == 16);
static_assert(offsetof(GearboxStdString, capacity) == 24);

GEARBOX_API int32_t AutoPnPTuning(GearboxStdString* process_name_arg, GearboxStdString* csv_switch);
#endif

}  // extern "C"
