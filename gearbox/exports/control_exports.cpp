// The exported control functions: one session check, one or more platform commands, the
// console lines and a 32-bit result each. No exception leaves an export.
#include "gearbox.h"

#include <iostream>
#include <ostream>
#include <string_view>

#include "messages/exception_report.h"
#include "messages/print_message.h"
#include "power/nexa_session.h"
#include "power/platform_commands.h"

namespace {

using gearbox::EnsureNexaSession;
using gearbox::Nexa;
using gearbox::NexaStatus;
using gearbox::PrintMessage;

// A line end: newline and flush, so lines interleave sanely with the host's own output.
void EndLine() { std::cout << std::endl; }

gearbox::NexaSessionHandle Session() { return Nexa().NexaSession.load(); }

// The number after "PL" in the console lines: the index counted from 1, which for the
// largest index no longer fits 32 bits.
int64_t LimitNumber(int32_t index) { return int64_t{index} + 1; }

// Runs an export's body. An exception from the framework client library (or from anything
// under the export) becomes the export's failure result, reported on standard error.
template <typename Body>
int32_t Guarded(std::string_view name, int32_t failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    gearbox::ReportCaughtException(std::cerr, name);
    return failure;
  }
}

}  // namespace

extern "C" {

int32_t SetPrefMaxWrapper(uint32_t value) {
  return Guarded("SetPrefMaxWrapper", -1, [&]() -> int32_t {
    EnsureNexaSession();
    return gearbox::SetPlatformPrefMax(Session(), value) == 0 ? 0 : -1;
  });
}

int32_t GetPrefMaxWrapper(uint32_t* value) {
  return Guarded("GetPrefMaxWrapper", -1, [&]() -> int32_t {
    EnsureNexaSession();
    return gearbox::GetPlatformPrefMax(Session(), value) == 0 ? 0 : -1;
  });
}

int32_t GetPowerLimit(int32_t index, uint32_t* milliwatts) {
  return Guarded("GetPowerLimit", 1, [&]() -> int32_t {
    EnsureNexaSession();
    if (gearbox::GetPlatformPowerLimit(Session(), index, milliwatts) == 0) return 0;
    PrintMessage("Unable to read platform power PL");
    std::cout << LimitNumber(index);
    EndLine();
    return 1;
  });
}

int32_t SetPowerLimit(int32_t index, uint32_t milliwatts) {
  return Guarded("SetPowerLimit", 1, [&]() -> int32_t {
    EnsureNexaSession();
    if (gearbox::SetPlatformPowerLimit(Session(), index, milliwatts) == 0) {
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

int32_t GetTurboEnable(int32_t index, uint32_t* enable) {
  return Guarded("GetTurboEnable", 1, [&]() -> int32_t {
    EnsureNexaSession();
    const NexaStatus status = gearbox::GetPlatformPowerLimitEnable(Session(), index, enable);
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
    std::cout << *enable;
    EndLine();
    return 0;
  });
}

int32_t SetTurboEnable(int32_t index, uint32_t enable) {
  return Guarded("SetTurboEnable", 1, [&]() -> int32_t {
    EnsureNexaSession();
    const NexaStatus status = gearbox::SetPlatformPowerLimitEnable(Session(), index, enable);
    PrintMessage("SetTurboEnable(");
    std::cout << index;
    PrintMessage(",");
    std::cout << enable;
    PrintMessage(")");
    EndLine();
    if (status != 0) {
      PrintMessage("Error: SetTurboEnable() unable to SetTurboEnable()");
      EndLine();
      return 1;
    }
    return 0;
  });
}

int32_t SetTurboEnable2(uint32_t mode) {
  return Guarded("SetTurboEnable2", 1, [&]() -> int32_t {
    EnsureNexaSession();
    NexaStatus status = 0;
    if (mode == 1) {
      uint32_t pl1 = 0;
      uint32_t pl2 = 0;
      status = gearbox::GetPlatformPowerLimit(Session(), 0, &pl1);
      if (status == 0) status = gearbox::GetPlatformPowerLimit(Session(), 1, &pl2);
      if (status == 0) status = gearbox::SetPlatformPowerLimit(Session(), 1, pl1);
    } else if (mode == 0) {
      status = gearbox::SetPlatformPowerLimit(Session(), 1, Nexa().SavedPl2Limit);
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

int32_t TestSendOEMVar(int32_t index, uint32_t value) {
  return Guarded("TestSendOEMVar", 1, [&]() -> int32_t {
    if (index < 1 || index > 5) {
      PrintMessage("TestSendOEMVar: index is invalid, index should be [1,5]");
      EndLine();
      return 1;
    }
    const gearbox::OemVarPayload payload = gearbox::MakeOemVarPayload(index, value);
    PrintMessage("totalLen(Event): ");
    std::cout << sizeof payload;
    EndLine();
    PrintMessage("dataLen(payload): ");
    std::cout << payload.dataLength;
    EndLine();
    EnsureNexaSession();
    if (gearbox::SendPlatformEvent(Session(), &payload) != 0) {
      PrintMessage("TestSendOEMVar error");
      EndLine();
      return 1;
    }
    return 0;
  });
}

}  // extern "C"
