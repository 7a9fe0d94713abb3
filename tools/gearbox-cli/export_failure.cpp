// gearbox-cli's line for a failed export.
#include "export_failure.h"

namespace gearbox_cli {
namespace {

// Words the line shown when an export returned something other than 0. ExportFailureLine drops
// success and adds the program's prefix; Line picks the sentence by action. The result code is
// only quoted, never interpreted: for settings with a known range, the command's own index and
// value are compared with the constants of the header to decide between "refused" and "could not".
// Those constants therefore have to match what the library enforces, or the line gives the wrong
// reason.
std::string Number(int64_t value) { return std::to_string(value); }

// "PL1" or "PL2" for an index gearbox knows; empty for any other.
std::string LimitName(int32_t index) {
  // Line also uses the empty name as its test for a bad index.
  if (index == 0) return "PL1";
  if (index == 1) return "PL2";
  return "";
}

// Every index but 0 is treated as PL2, here and in InLimitRange, so Line rules out other indexes
// through LimitName first; index 2 would otherwise be given PL2's 250 to 115000 mW.
std::string LimitRange(int32_t index) {
  return index == 0 ? Number(kPl1LowestMw) + " to " + Number(kPl1HighestMw) + " mW"
                    : Number(kPl2LowestMw) + " to " + Number(kPl2HighestMw) + " mW";
}

bool InLimitRange(int32_t index, uint32_t milliwatts) {
  // Both ends belong to the range: for PL1, 500 and 30000 are inside, 499 and 30001 are not.
  return index == 0 ? milliwatts >= kPl1LowestMw && milliwatts <= kPl1HighestMw
                    : milliwatts >= kPl2LowestMw && milliwatts <= kPl2HighestMw;
}

std::string Returned(const char* name, int32_t result) {
  return std::string(" (") + name + " returned " + Number(result) + ")";
}

// An index gearbox refuses whatever the platform says.
std::string IndexRefused(int32_t index, const char* name, int32_t result) {
  return "gearbox.dll refused power limit index " + Number(index) + Returned(name, result) +
         ": IDX is 0 (PL1) or 1 (PL2)";
}

// Used only after the value was found to be within its range, which leaves the range out as the
// cause.
constexpr char kPlatformFailed[] = "so the platform or its framework session failed";

std::string Line(const Command& command, int32_t result) {
  const int32_t index = command.index;
  const uint32_t value = command.value;
  switch (command.action) {
    case Action::PrefMaxGet:
      return "gearbox.dll could not read PrefMax" + Returned("GetPrefMaxWrapper", result);
    case Action::PrefMaxSet: {
      const std::string range = Number(kPrefMaxLowest) + " to " + Number(kPrefMaxHighest);
      // With 2000 the line says "refused" and gives 2100 to 10000; with 2500 it says "could not
      // set", states that 2500 is within the range and points to the platform.
      if (value < kPrefMaxLowest || value > kPrefMaxHighest) {
        return "gearbox.dll refused PrefMax " + Number(value) +
               Returned("SetPrefMaxWrapper", result) + ": PrefMax is " + range;
      }
      return "gearbox.dll could not set PrefMax to " + Number(value) +
             Returned("SetPrefMaxWrapper", result) + ": " + Number(value) + " is within " + range +
             ", " + kPlatformFailed;
    }
    case Action::PowerLimitGet:
      if (LimitName(index).empty()) return IndexRefused(index, "GetPowerLimit", result);
      return "gearbox.dll could not read " + LimitName(index) + Returned("GetPowerLimit", result);
    case Action::PowerLimitSet: {
      // The index comes before the value, because without a valid index there is no range to hold
      // the value against.
      if (LimitName(index).empty()) return IndexRefused(index, "SetPowerLimit", result);
      const std::string name = LimitName(index);
      if (!InLimitRange(index, value)) {
        return "gearbox.dll refused " + name + " " + Number(value) + " mW" +
               Returned("SetPowerLimit", result) + ": " + name + " is " + LimitRange(index);
      }
      return "gearbox.dll could not set " + name + " to " + Number(value) + " mW" +
             Returned("SetPowerLimit", result) + ": " + Number(value) + " mW is within " +
             LimitRange(index) + ", " + kPlatformFailed;
    }
    case Action::TurboGet:
      if (LimitName(index).empty()) return IndexRefused(index, "GetTurboEnable", result);
      return "gearbox.dll could not read the " + LimitName(index) + " enable flag" +
             Returned("GetTurboEnable", result);
    case Action::TurboSet:
      if (LimitName(index).empty()) return IndexRefused(index, "SetTurboEnable", result);
      return "gearbox.dll could not set the " + LimitName(index) + " enable flag to " +
             Number(value) + Returned("SetTurboEnable", result);
    case Action::Turbo2:
      // The command carries a mode and no wattage, so these lines cannot tell whether the limit
      // itself was out of range; they state PL2's range and leave the cause open.
      if (value == 1) {
        return "gearbox.dll could not set PL2 to PL1" + Returned("SetTurboEnable2", result) +
               ": PL2 is " + LimitRange(1);
      }
      if (value == 0) {
        return "gearbox.dll could not put PL2 back to its value at the session's start" +
               Returned("SetTurboEnable2", result) + ": PL2 is " + LimitRange(1);
      }
      return "gearbox.dll failed mode " + Number(value) + Returned("SetTurboEnable2", result);
    case Action::OemVar:
      // The index is signed and so are the bounds, so a negative index is refused here as well.
      if (index < kOemVarLowest || index > kOemVarHighest) {
        return "gearbox.dll refused variable index " + Number(index) +
               Returned("TestSendOEMVar", result) + ": IDX is " + Number(kOemVarLowest) + " to " +
               Number(kOemVarHighest);
      }
      return "gearbox.dll could not send the event for variable " + Number(index) +
             Returned("TestSendOEMVar", result);
    case Action::Tune:
      // An empty name drops " of " too, leaving "the tuning session did not start or ended in a
      // fault".
      return "the tuning session" +
             (command.processName.empty() ? std::string() : " of " + command.processName) +
             " did not start or ended in a fault" + Returned("AutoPnPTuning", result);
    // These call no export. They are listed instead of covered by a default, so a compiler that
    // checks switches can point out an Action added later.
    case Action::Help:
    case Action::Version:
    case Action::Replay:
      break;
  }
  return "";
}

}  // namespace

std::string ExportFailureLine(const Command& command, int32_t result) {
  if (result == 0) return "";
  const std::string line = Line(command, result);
  // An empty line stays empty, without the prefix, since main prints whatever is not empty.
  return line.empty() ? "" : "gearbox-cli: " + line;
}

}  // namespace gearbox_cli
