// The lines of status and watch.
#include "status_lines.h"

#include <cstdio>
#include <cstring>

#include "effect_words.h"

namespace lumora_ctl {

namespace {

// Turns a live state record into the text that a person reads. StatusLines walks one record from
// top to bottom and appends a line per topic, while RateLine compares the counters of two records.
// Both format their numbers through Printed, and RateLine reaches it by way of Rate. Nothing here
// reads the system or keeps state between calls, so the tests can feed in records made by hand.
const char* PhaseWord(uint32_t state) {
  switch (state) {
    case LUMORA_SERVICE_STARTING:
      return "starting";
    case LUMORA_SERVICE_RUNNING:
      return "running";
    case LUMORA_SERVICE_STOPPING:
      return "stopping";
    default:
      return "in an unknown state";
  }
}

const char* FormatWord(uint32_t format) {
  switch (format) {
    case 1:
      return "NV12";
    case 2:
      return "YUY2";
    default:
      return "an unknown format";
  }
}

// The values go through C varargs, so each must match its conversion exactly; that is why callers
// cast 64-bit counters to unsigned long long for %llu. Text beyond 319 characters is cut.
std::string Printed(const char* format, auto... values) {
  char line[320];
  std::snprintf(line, sizeof line, format, values...);
  return line;
}

// A count that went down belongs to a new record (the service started again): it counts
// from 0.
std::string Rate(uint64_t before, uint64_t after, uint64_t elapsedMs) {
  // From 1234 to 1294 counts 60, which over 2000 ms gives 30.0; from 1234 to 10 counts 10.
  const uint64_t counted = after >= before ? after - before : after;
  const double perSecond =
      elapsedMs == 0 ? 0.0 : static_cast<double>(counted) * 1000.0 / static_cast<double>(elapsedMs);
  return Printed("%.1f", perSecond);
}

// Whole seconds from `fromMs` to `toMs`, 0 when `toMs` is not later.
unsigned long long Seconds(uint64_t fromMs, uint64_t toMs) {
  return toMs > fromMs ? (toMs - fromMs) / 1000 : 0;
}

std::string FailureWords(const LumoraLiveState& r) {
  switch (r.sdkFailure) {
    case LUMORA_SDK_FAILURE_CREATE_RENDERER:
      return "CreateRenderer failed";
    case LUMORA_SDK_FAILURE_NO_GPU:
      return Printed("no GPU: EnumerateDevice answered %d", r.sdkFailureStatus);
    case LUMORA_SDK_FAILURE_CREATE_DEVICE:
      return Printed("CreateDevice failed with %d", r.sdkFailureStatus);
    case LUMORA_SDK_FAILURE_CREATE_CONTEXT:
      return Printed("CreateContext failed with %d", r.sdkFailureStatus);
    case LUMORA_SDK_FAILURE_FRAMES_FAILING:
      return Printed("3 frames in a row failed, the last with %d", r.sdkFailureStatus);
    case LUMORA_SDK_FAILURE_FRAME_KEPT:
      return "a frame did not finish in time";
    default:
      return Printed("failure %u", r.sdkFailure);
  }
}

}  // namespace

std::string SdkHealthWords(const LumoraLiveState& r, uint64_t nowMs) {
  switch (r.sdkHealth) {
    case LUMORA_SDK_READY:
      if (r.sdkRecoveries == 0) return "ready";
      return Printed("ready, recovered %llu time%s",
                     static_cast<unsigned long long>(r.sdkRecoveries),
                     r.sdkRecoveries == 1 ? "" : "s");
    case LUMORA_SDK_NOT_READY:
      return Printed("not ready for %llu s (%s), next try in %llu s",
                     Seconds(r.sdkNotReadySinceMs, nowMs), FailureWords(r).c_str(),
                     Seconds(nowMs, r.sdkNextTryMs));
    case LUMORA_SDK_RECOVERING:
      return Printed("being brought up again for %llu s, try %u (%s)",
                     Seconds(r.sdkNotReadySinceMs, nowMs), r.sdkTries, FailureWords(r).c_str());
    case LUMORA_SDK_LOST:
      return Printed("lost %llu s ago (%s), its recovery is starting",
                     Seconds(r.sdkNotReadySinceMs, nowMs), FailureWords(r).c_str());
    default:
      return Printed("in an unknown state (%u)", r.sdkHealth);
  }
}

std::string StatusLines(const std::string& serviceState,
                        const std::optional<LumoraLiveState>& record, const std::string& absent,
                        uint64_t nowMs) {
  std::string text = "service: " + serviceState + "\n";
  if (!record) return text + "live state: " + absent + "\n";
  const LumoraLiveState& r = *record;
  text += Printed("live state: %s\n", PhaseWord(r.serviceState));
  text += "effects: " + DescribeSelection(r.selectionInForce) + "\n";
  if (r.selectionRequested != r.selectionInForce || r.setupRunning != 0) {
    text += "being set up: " + DescribeSelection(r.selectionRequested) + "\n";
  }
  if (r.gpuType < 0) {
    text += "GPU: none chosen\n";
  } else {
    const std::string name(r.gpuName, strnlen(r.gpuName, sizeof r.gpuName));
    text += "GPU: " + name + (r.gpuType == 0 ? " (integrated)\n" : " (discrete)\n");
  }
  text += "SDK: " + SdkHealthWords(r, nowMs) + "\n";
  if (r.dmftConnected != 0) {
    text += Printed("DMFT: connected, %ux%u %s, stride %u\n", r.frameWidth, r.frameHeight,
                    FormatWord(r.frameFormat), r.frameStride);
  } else {
    text += "DMFT: not connected\n";
  }
  text += Printed(
      "frames: %llu requests, %llu processed, %llu passed through, %llu refused\n",
      static_cast<unsigned long long>(r.requests), static_cast<unsigned long long>(r.processed),
      static_cast<unsigned long long>(r.passedThrough), static_cast<unsigned long long>(r.refused));
  text += Printed("set-ups: %llu; SDK failures: %llu", static_cast<unsigned long long>(r.setups),
                  static_cast<unsigned long long>(r.sdkFailures));
  if (r.sdkFailures != 0) text += Printed(" (last status %d)", r.lastSdkError);
  return text + "\n";
}

std::string RateLine(const LumoraLiveState& before, const LumoraLiveState& after,
                     uint64_t elapsedMs, uint64_t nowMs) {
  std::string line = Rate(before.requests, after.requests, elapsedMs) + " requests/s, " +
                     Rate(before.processed, after.processed, elapsedMs) + " processed/s, " +
                     Rate(before.passedThrough, after.passedThrough, elapsedMs) +
                     " passed through/s";
  if (after.sdkHealth != before.sdkHealth || after.sdkRecoveries != before.sdkRecoveries) {
    line += "; SDK: " + SdkHealthWords(after, nowMs);
  }
  return line;
}

}  // namespace lumora_ctl
