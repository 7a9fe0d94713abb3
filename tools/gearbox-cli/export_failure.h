// What gearbox-cli adds on standard error when a gearbox export fails: the value refused,
// the export's result, and the range allowed where gearbox.h states one. gearbox.dll's own
// console lines are its interface and stay as they are; these come beside them.
#pragma once

#include <cstdint>
#include <string>

#include "cli_args.h"

namespace gearbox_cli {

// The ranges gearbox.h gives for the values its exports set.
inline constexpr uint32_t kPrefMaxLowest = 2100;
inline constexpr uint32_t kPrefMaxHighest = 10000;
inline constexpr uint32_t kPl1LowestMw = 500;
inline constexpr uint32_t kPl1HighestMw = 30000;
inline constexpr uint32_t kPl2LowestMw = 250;
inline constexpr uint32_t kPl2HighestMw = 115000;
// The variable indexes of TestSendOEMVar.
inline constexpr int32_t kOemVarLowest = 1;
inline constexpr int32_t kOemVarHighest = 5;

// The line, with "gearbox-cli: " before it and without its line end, for `command`'s
// export having returned `result`; empty when the result is success (0) or the command
// calls no export.
std::string ExportFailureLine(const Command& command, int32_t result);

}  // namespace gearbox_cli
