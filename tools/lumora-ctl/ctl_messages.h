// What lumora-ctl says when a step of Windows fails: the step, then the system's code and
// text as the caller describes them ("error 5 (Access is denied.)", from
// tool_text::win32::SystemError). OS-free, so that every wording is tested natively with
// codes that Wine cannot produce (it runs every program as an administrator).
#pragma once

#include <cstdint>
#include <string>

namespace lumora_ctl {

inline constexpr char kServiceName[] = "LumoraSvc";
inline constexpr char kEffectsKey[] = "SOFTWARE\\Norvane\\Display\\DMFT";
inline constexpr char kSelectionValue[] = "KoSDKEffectEnum";

// The steps of reading the control manager's state of the service.
enum class ServiceStep { OpenManager, OpenService, QueryStatus };

// The service line's words when a step fails: "unknown: cannot open the service LumoraSvc:
// error 5 (Access is denied.)".
std::string ServiceStateFailure(ServiceStep step, const std::string& error);

// The steps of reading the live state record.
enum class LiveStateStep { Open, Map };

// The live state line's words when a step fails other than for a missing record: "not
// readable: cannot open Global\LumoraSvc_LiveState: error 5 (Access is denied.)".
std::string LiveStateFailure(LiveStateStep step, const std::string& error);

// The line for a selection that cannot be written, error `code`: "lumora-ctl: cannot write
// HKLM\SOFTWARE\Norvane\Display\DMFT\KoSDKEffectEnum: error 5 (Access is denied.); run it as
// an administrator" (the advice for 5 only).
std::string SelectionWriteFailure(uint32_t code, const std::string& error);

}  // namespace lumora_ctl
