// The transform's wait for an SDK whose frames take a known time, for the bench on both
// builds: frames of 640x480 NV12 through the transform against an SDK whose sync answers
// "still running" until its frame's time has passed since the frame was handed over, each
// frame's time drawn around the SDK's time (a real SDK's frames vary). Measured: how far
// past the SDK's end each wait returned (the overshoot: the result waits that long to be
// published), and how many SyncOperation calls each frame took.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "os/short_pause.h"

namespace engine::bench {

struct WaitFigures {
  double medianUs = 0, p99Us = 0, worstUs = 0;  // the overshoot
  double medianSyncs = 0;                       // SyncOperation calls a frame
};

struct WaitCase {
  std::chrono::microseconds sdkTime;
  uint32_t spreadPercent;  // each frame's time is drawn evenly within this share around it
};

// How one transform waits: its pause between polls, and whether it sleeps on the estimate
// (off: today's poll, every frame polled from its start).
struct WaitWay {
  threads::ShortPause* pause;
  bool sleepOnEstimate;
};

// kWaitFrames frames of `sdkCase` for each way, each through a transform and an SDK of its
// own (the same frame times for all), a frame of each in turn so that all see the same
// machine; the figures in the order of `ways`.
inline constexpr int kWaitFrames = 200;
std::vector<WaitFigures> MeasureWaits(const WaitCase& sdkCase, const std::vector<WaitWay>& ways);

// The bench's lines for each case: the wait as the service waits (the estimate, the
// system's short pause), beside today's poll with the same pause (the reference; target:
// median and p99 no worse), and, when `tick` is given, today's poll with it between polls.
void ReportWaits(std::FILE* out, threads::ShortPause& system, threads::ShortPause* tick,
                 const char* tickName);

}  // namespace engine::bench
