// The bodies of the exported control functions: one session check, one or more platform
// commands, the console lines and a 32-bit result each. No exception leaves a body.
#include "exports/control_exports.h"

#include <iostream>
#include <ostream>
#include <string_view>

#include "messages/exception_report.h"
#include "messages/print_message.h"
#include "power/platform_commands.h"

namespace gearbox {
namespace {

// A line end: newline and flush, so lines interleave sanely with the host's own output.
void EndLine() { std::cout << std::endl; }

// The number after "PL" in the console lines: the index counted from 1, which for the
// largest index no longer fits 32 bits.
int64_t LimitNumber(int32_t index) { return int64_t{index} + 1; }

// Runs an export's body. An exception from the framework client library (or from anything
// under the export) becomes the export's failure result, reported on standard error.
template <typename Body>
int32_t Guarded(std::string_view name, int32_t failure, Body body) noexcept {
  // The callers are noexcept, so an exception that got past this point would terminate the host
  // process.
  try {
    return body();
  } catch (...) {
    ReportCaughtException(std::cerr, name);
    return failure;
  }
}

}  // namespace

// Any nonzero platform status becomes -1 and no line is printed for it, unlike the limit and turbo
// functions, which fail with 1 and a message.
int32_t ControlExports::SetPrefMaxWrapper(uint32_t value) noexcept {
  return Guarded("SetPrefMaxWrapper", -1, [&]() -> int32_t {
    // Ensure has to run before Interface and Handle are read, because both belong to the session
    // it opens. The other bodies keep the same order.
    nexa_.Ensure();
    return SetPlatformPrefMax(nexa_.Interface(), nexa_.Handle(), value) == 0 ? 0 : -1;
  });
}

int32_t ControlExports::GetPrefMaxWrapper(uint32_t* value) noexcept {
  return Guarded("GetPrefMaxWrapper", -1, [&]() -> int32_t {
    nexa_.Ensure();
    return GetPlatformPrefMax(nexa_.Interface(), nexa_.Handle(), value) == 0 ? 0 : -1;
  });
}

// Silent on success. The index goes to the platform unchecked and is only shifted for display, so
// a failure at index 0 is reported as PL1.
int32_t ControlExports::GetPowerLimit(int32_t index, uint32_t* milliwatts) noexcept {
  return Guarded("GetPowerLimit", 1, [&]() -> int32_t {
    nexa_.Ensure();
    if (GetPlatformPowerLimit(nexa_.Interface(), nexa_.Handle(), index, milliwatts) == 0) return 0;
    PrintMessage("Unable to read platform power PL");
    std::cout << LimitNumber(index);
    EndLine();
    return 1;
  });
}

int32_t ControlExports::SetPowerLimit(int32_t index, uint32_t milliwatts) noexcept {
  return Guarded("SetPowerLimit", 1, [&]() -> int32_t {
    nexa_.Ensure();
    if (SetPlatformPowerLimit(nexa_.Interface(), nexa_.Handle(), index, milliwatts) == 0) {
      // Index 0 with 45000 milliwatts prints "Set platform power PL1 to 45000mW".
      PrintMessage("Set platform power PL");
      std::cout << LimitNumber(index);
      PrintMessage(" to ");
      std::cout << milliwatts;
      PrintMessage("mW");
      EndLine();
      return 0;
    }
    PrintMessage("Unable to set platform power PL");
    std::cout << LimitNumber(index);
    EndLine();
    return 1;
  });
}

// The platform is asked first and the call is echoed afterwards, whatever the status. The echo
// shows the index as given, so index 0 reads "GetTurboEnable(0)" and not 1 as in the power limit
// lines.
int32_t ControlExports::GetTurboEnable(int32_t index, uint32_t* enable) noexcept {
  return Guarded("GetTurboEnable", 1, [&]() -> int32_t {
    nexa_.Ensure();
    const NexaStatus status =
        GetPlatformPowerLimitEnable(nexa_.Interface(), nexa_.Handle(), index, enable);
    PrintMessage("GetTurboEnable(");
    std::cout << index;
    PrintMessage(")");
    EndLine();
    if (status != 0) {
      PrintMessage("Error: GetTurboEnable() unable to GetTurboEnable()");
      EndLine();
      return 1;
    }
    PrintMessage("GetTurboEnable() OK, return value=");
    // The value is read back only on the success path, after the platform has reported status 0.
    std::cout << *enable;
    EndLine();
    return 0;
  });
}

int32_t ControlExports::SetTurboEnable(int32_t index, uint32_t enable) noexcept {
  return Guarded("SetTurboEnable", 1, [&]() -> int32_t {
    nexa_.Ensure();
    const NexaStatus status =
        SetPlatformPowerLimitEnable(nexa_.Interface(), nexa_.Handle(), index, enable);
    PrintMessage("SetTurboEnable(");
    std::cout << index;
    PrintMessage(",");
    std::cout << enable;
    PrintMessage(")");
    EndLine();
    // Success adds nothing to the echo line; a failure adds one error line and returns 1.
    if (status != 0) {
      PrintMessage("Error: SetTurboEnable() unable to SetTurboEnable()");
      EndLine();
      return 1;
    }
    return 0;
  });
}

// Mode 1 lowers or raises the limit at index 1 to the one at index 0, and mode 0 puts back the
// value the session keeps as SavedPl2Limit. Another mode sends no command, so status stays 0 and
// the call succeeds after its echo line.
int32_t ControlExports::SetTurboEnable2(uint32_t mode) noexcept {
  return Guarded("SetTurboEnable2", 1, [&]() -> int32_t {
    nexa_.Ensure();
    NexaStatus status = 0;
    if (mode == 1) {
      uint32_t pl1 = 0;
      uint32_t pl2 = 0;
      // Each step runs only if the one before succeeded, so nothing is written unless both limits
      // could be read. With 45000 at index 0 and 60000 at index 1, index 1 ends up at 45000.
      status = GetPlatformPowerLimit(nexa_.Interface(), nexa_.Handle(), 0, &pl1);
      if (status == 0) status = GetPlatformPowerLimit(nexa_.Interface(), nexa_.Handle(), 1, &pl2);
      if (status == 0) status = SetPlatformPowerLimit(nexa_.Interface(), nexa_.Handle(), 1, pl1);
    } else if (mode == 0) {
      status = SetPlatformPowerLimit(nexa_.Interface(), nexa_.Handle(), 1, nexa_.SavedPl2Limit());
    }
    PrintMessage("SetTurboEnable2(PL2, ");
    std::cout << mode;
    PrintMessage(")");
    EndLine();
    if (status != 0) {
      PrintMessage("Error: SetTurboEnable2() unable to SetTurboEnable");
      EndLine();
      return 1;
    }
    return 0;
  });
}

int32_t ControlExports::TestSendOEMVar(int32_t index, uint32_t value) noexcept {
  return Guarded("TestSendOEMVar", 1, [&]() -> int32_t {
    // Checked before anything else, so a bad index returns without opening a session or sending an
    // event.
    if (index < 1 || index > 5) {
      PrintMessage("TestSendOEMVar: index is invalid, index should be [1,5]");
      EndLine();
      return 1;
    }
    const OemVarPayload payload = MakeOemVarPayload(index, value);
    // Both lengths are printed before the session is ensured and the event sent, so they appear
    // even when sending fails. The first is the size of the whole structure, the second the length
    // recorded inside it.
    PrintMessage("totalLen(Event): ");
    std::cout << sizeof payload;
    EndLine();
    PrintMessage("dataLen(payload): ");
    std::cout << payload.dataLength;
    EndLine();
    nexa_.Ensure();
    if (SendPlatformEvent(nexa_.Interface(), nexa_.Handle(), &payload) != 0) {
      PrintMessage("TestSendOEMVar error");
      EndLine();
      return 1;
    }
    return 0;
  });
}

}  // namespace gearbox
