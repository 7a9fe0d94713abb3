// The names of the faults and call records besides the operations' own names (an
// operation's name is its fault, the status it then answers, and its call count).
#pragma once

#include <string_view>

namespace koexp_standin::names {

// Faults.
inline constexpr std::string_view kNoDevice = "NoDevice";
inline constexpr std::string_view kDevices = "Devices";
inline constexpr std::string_view kEndlessDevices = "EndlessDevices";
inline constexpr std::string_view kFrameDelayMs = "FrameDelayMs";
// A count of GPU resets: each increase kills every device and context made before it.
inline constexpr std::string_view kGpuResets = "GpuResets";
// Non-zero: renderers made from now on are quiet (quiet_bookkeeping.h).
inline constexpr std::string_view kQuietRenderers = "QuietRenderers";

// Calls.
inline constexpr std::string_view kCreateRenderer = "CreateRenderer";
inline constexpr std::string_view kDestroyRenderer = "DestroyRenderer";
inline constexpr std::string_view kEnumerateIndex = "EnumerateDevice.Index";
inline constexpr std::string_view kConfigType = "SetConfig.Type";
inline constexpr std::string_view kConfigRefused = "SetConfig.Refused";
inline constexpr std::string_view kCacheFolder = "PrepareProcessing.Folder";
inline constexpr std::string_view kFrameSubmitted = "ProcessingFrame.Submitted";
inline constexpr std::string_view kFrameFormat = "ProcessingFrame.Format";
inline constexpr std::string_view kFrameWidth = "ProcessingFrame.Width";
inline constexpr std::string_view kFrameHeight = "ProcessingFrame.Height";
inline constexpr std::string_view kFrameEffects = "ProcessingFrame.Effects";
inline constexpr std::string_view kSyncFinished = "SyncOperation.Finished";

}  // namespace koexp_standin::names
