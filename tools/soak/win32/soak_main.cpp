// lumora-soak.exe: the installed service LumoraSvc under load for a long run. A DMFT
// (dmft-sim's run, over the named objects) sends frames back to back, 1920x1080 NV12 and
// 640x480 YUY2 in turns, each turn after a CMD_SETUP; meanwhile the selection changes at
// random every few hundred frames through the registry, the SDK stand-in refuses frames,
// fails syncs, hangs a sync and slows frames for stretches of the run, and the service is
// stopped and started again through the control manager. Processing must go on: while
// the selection has effects on, outside the fault stretches and while connected, the
// newest processed answer must advance within kStallBoundMs (counted from the end of a
// fault stretch, a reconnection or a change from no effect). Prints a progress line as it
// goes, and at the end the processed share of each turn and a report. Exit code: 0 when
// nothing failed, 1 when anything did, 2 for a bad command line, 3 when the service could
// not be opened or started.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "machine_registry.h"
#include "scene_frame.h"
#include "session.h"
#include "win32/named_channel.h"
#include "win32/service_control.h"
#include "win32/system_peer_clock.h"

namespace {

constexpr char kUsage[] =
    "usage: lumora-soak [--frames N] [--restarts N] [--seed N]\n"
    "  --frames    frames to send (default 100000)\n"
    "  --restarts  stops and starts of the service, spread over the run (default 3)\n"
    "  --seed      seed of the random selection changes (default 1)\n";

constexpr char kEffectsKey[] = "SOFTWARE\\Norvane\\Display\\DMFT";
constexpr char kFaultsKey[] = "SOFTWARE\\KoExpVimaStandin\\Faults";
// Growth of the service's handle count over one run of it, once settled, that counts as a
// leak: threads of the set-up come and go, so the count moves by a few.
constexpr int kHandleSlack = 8;

void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void ClearFaults() { ::RegDeleteKeyA(HKEY_LOCAL_MACHINE, kFaultsKey); }

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// The camera scene, drawn once for a cycle of frames of each geometry: drawing a
// 1920x1080 frame costs more than its round trip, and the stamp makes every frame unique.
class SceneFrames {
 public:
  void Draw(uint8_t* frame, const dmft_sim::Geometry& geometry, uint64_t index) {
    std::vector<std::vector<uint8_t>>& cycle = cycles_[geometry.format == 2 ? 1 : 0];
    if (cycle.empty()) {
      for (uint64_t n = 0; n < kCycle; ++n) {
        std::vector<uint8_t> drawn(dmft_sim::FrameBytes(geometry));
        dmft_sim::DrawScene(drawn.data(), geometry, n * 3);
        cycle.push_back(std::move(drawn));
      }
    }
    const std::vector<uint8_t>& drawn = cycle[index % kCycle];
    std::copy(drawn.begin(), drawn.end(), frame);
  }

 private:
  static constexpr uint64_t kCycle = 24;
  std::vector<std::vector<uint8_t>> cycles_[2];  // NV12 1920x1080, YUY2 640x480
};

// A stretch of the run, as shares of its frames, during which the stand-in has a fault.
struct FaultStretch {
  double from, to;
  const char* name;
  DWORD value;
  const char* what;
};
constexpr FaultStretch kFaults[] = {
    {0.10, 0.12, "ProcessingFrame", static_cast<DWORD>(-1), "frames refused"},
    {0.30, 0.32, "SyncOperation", static_cast<DWORD>(-7), "syncs failing"},
    {0.45, 0.455, "SyncOperation", 1, "a sync that hangs"},
    {0.60, 0.62, "FrameDelayMs", 80, "frames slowed to 80 ms"},
};

const uint32_t kSelections[] = {0x0,     0x1,     0x21,    0x31,    0x2,     0x100, 0x10000,
                                0x50000, 0x70000, 0x10101, 0x50121, 0x70131, 0x102};

// How long processing may stand still while it should go on.
constexpr ULONGLONG kStallBoundMs = 10000;
constexpr uint64_t kTurnFrames = 5000;

// Each turn's answers and how many of them were new processed results (not repeats),
// counted by the session's thread and read once it has ended; and when the newest
// processed answer last advanced.
struct ProcessingWatch {
  std::vector<uint64_t> answers, processed;
  std::atomic<ULONGLONG> advancedAt{0};
  uint32_t newestSequence = 0;
  bool haveNewest = false;
};

// A run of the service ended before it settled has no first reading (kUnsettled): it is
// too short to show a leak.
constexpr int kUnsettled = -2;

struct ServiceRun {
  int handlesAtStart = kUnsettled;
  int handlesAtEnd = -1;
};

}  // namespace

int main(int argc, char** argv) {
  uint64_t frames = 100000, restarts = 3, seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    uint64_t* target = option == "--frames"     ? &frames
                       : option == "--restarts" ? &restarts
                       : option == "--seed"     ? &seed
                                                : nullptr;
    char* end = nullptr;
    if (target == nullptr || i + 1 >= argc ||
        (*target = std::strtoull(argv[++i], &end, 10), *end != '\0') ||
        (target == &frames && (frames < 1000 || frames > 100000000))) {
      std::fprintf(stderr, "lumora-soak: bad argument %s\n%s", option.c_str(), kUsage);
      return 2;
    }
  }

  soak::win32::ServiceControl service(L"LumoraSvc");
  if (!service.opened()) {
    PrintLine("lumora-soak: cannot open LumoraSvc (" + std::to_string(service.openError()) + ")");
    return 3;
  }
  ClearFaults();
  wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", 0x1);
  std::string reason;
  if (service.ProcessId() == 0 && !service.Start(60000, reason)) {
    PrintLine("lumora-soak: LumoraSvc did not start: " + reason);
    return 3;
  }

  // Turns of 5000 frames, 1920x1080 NV12 and 640x480 YUY2, each after a CMD_SETUP.
  dmft_sim::SessionSettings settings;
  for (uint64_t sent = 0, turn = 0; sent < frames; ++turn) {
    const uint64_t count = std::min<uint64_t>(kTurnFrames, frames - sent);
    const dmft_sim::Geometry geometry = turn % 2 == 0 ? dmft_sim::Geometry{1920, 1080, 1920, 1}
                                                      : dmft_sim::Geometry{640, 480, 1280, 2};
    settings.phases.push_back({geometry, count, 100000, true});
    sent += count;
  }
  settings.serviceWaitMs = 60000;
  // The run loads the machine and slows and hangs the SDK on purpose: an answer counts as
  // stale only past the bound within which processing must advance.
  settings.maxAnswerAgeMs = static_cast<uint32_t>(kStallBoundMs);
  settings.progressEveryFrames = 5000;

  std::atomic<uint64_t> frame{0};
  std::atomic<int> waiting{0};  // the DMFT saw the service go and waits for it
  std::atomic<int> connections{0};
  std::atomic<bool> done{false};
  SceneFrames scene;
  ProcessingWatch watch;
  watch.answers.assign(settings.phases.size(), 0);
  watch.processed.assign(settings.phases.size(), 0);
  watch.advancedAt.store(::GetTickCount64());
  dmft_sim::win32::NamedChannel channel;
  dmft_sim::win32::SystemPeerClock clock;
  dmft_sim::Session session(
      channel, clock, settings,
      [&](uint8_t* data, const dmft_sim::Geometry& geometry, uint64_t index) {
        scene.Draw(data, geometry, index);
        frame.store(index, std::memory_order_relaxed);
      },
      [&](const std::string& line) {
        if (line.find("waiting for it to come back") != std::string::npos) waiting.store(1);
        if (line.find("connected to the service") != std::string::npos) {
          waiting.store(0);
          connections.fetch_add(1);
        }
        const std::string prefix = "dmft-sim: ";
        PrintLine("lumora-soak: frame " + std::to_string(frame.load()) + ": " +
                  (line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line));
      },
      [&watch](uint64_t index, const dmft_sim::Geometry&, const uint8_t*, const uint8_t*,
               const dmft_sim::Verdict& verdict) {
        const size_t turn = std::min<size_t>(index / kTurnFrames, watch.answers.size() - 1);
        ++watch.answers[turn];
        // A repeat of the newest result (while the next frame is processed) is no new one.
        if (verdict.kind != dmft_sim::AnswerKind::Processed) return;
        if (!watch.haveNewest || verdict.stamp.sequence != watch.newestSequence) {
          ++watch.processed[turn];
          watch.haveNewest = true;
          watch.newestSequence = verdict.stamp.sequence;
          watch.advancedAt.store(::GetTickCount64());
        }
      });
  bool ran = false;
  std::thread dmft([&] {
    ran = session.Run();
    done.store(true);
  });

  std::mt19937_64 random(seed);
  std::vector<ServiceRun> runs(1);
  uint32_t lastSelection = 0x1;
  uint64_t nextHandleLine = 10000;
  uint64_t nextSelection = 300, selectionChanges = 0, restartsDone = 0, controlFailures = 0;
  bool faultOn[std::size(kFaults)] = {};
  // Processing is expected to advance from here on (while effects are on and no fault is).
  ULONGLONG expectedFrom = ::GetTickCount64();
  bool wasWaiting = false;
  uint64_t stalls = 0;
  bool baselinePending = true;
  // The handle count of a run of the service is first read once it has settled (the first
  // selections bring up the SDK's parts and their threads): 5000 frames or 30 s after its
  // start, whichever comes first.
  ULONGLONG baselineAt = ::GetTickCount64() + 30000;
  uint64_t baselineFrame = 5000;
  while (!done.load()) {
    ::Sleep(20);
    const uint64_t f = frame.load(std::memory_order_relaxed);
    if (baselinePending && (::GetTickCount64() >= baselineAt || f >= baselineFrame)) {
      runs.back().handlesAtStart = service.HandleCount();
      baselinePending = false;
    }
    if (f >= nextHandleLine) {
      PrintLine("lumora-soak: frame " + std::to_string(f) + ": the service holds " +
                std::to_string(service.HandleCount()) + " handles");
      nextHandleLine += 10000;
    }
    if (f >= nextSelection) {
      const uint32_t selection = kSelections[random() % std::size(kSelections)];
      wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", selection);
      ++selectionChanges;
      if (lastSelection == 0 && selection != 0) expectedFrom = ::GetTickCount64();
      lastSelection = selection;
      nextSelection = f + 200 + random() % 400;
    }
    bool anyFault = false;
    for (size_t i = 0; i < std::size(kFaults); ++i) {
      const FaultStretch& fault = kFaults[i];
      const bool on = f >= fault.from * frames && f < fault.to * frames;
      anyFault = anyFault || on;
      if (on == faultOn[i]) continue;
      faultOn[i] = on;
      if (!on) expectedFrom = ::GetTickCount64();
      wine_testing::SetMachineDword(kFaultsKey, fault.name, on ? fault.value : 0);
      PrintLine("lumora-soak: frame " + std::to_string(f) + ": " + fault.what +
                (on ? " from here" : " no more"));
    }
    const bool isWaiting = waiting.load() != 0;
    if (wasWaiting && !isWaiting) expectedFrom = ::GetTickCount64();
    wasWaiting = isWaiting;
    const ULONGLONG now = ::GetTickCount64();
    if (lastSelection != 0 && !anyFault && !isWaiting &&
        now - std::max(watch.advancedAt.load(), expectedFrom) > kStallBoundMs) {
      ++stalls;
      PrintLine("lumora-soak: frame " + std::to_string(f) + ": no new processed answer for " +
                std::to_string(kStallBoundMs / 1000) + " s with selection " + Hex(lastSelection) +
                " on: processing has stalled");
      expectedFrom = now;
    }
    if (restartsDone < restarts && f >= (restartsDone + 1) * frames / (restarts + 1)) {
      ++restartsDone;
      runs.back().handlesAtEnd = service.HandleCount();
      PrintLine("lumora-soak: frame " + std::to_string(f) + ": stopping the service (" +
                std::to_string(restartsDone) + " of " + std::to_string(restarts) + "), selection " +
                Hex(lastSelection));
      if (!service.Stop(30000, reason)) {
        PrintLine("lumora-soak: the stop failed: " + reason);
        ++controlFailures;
      }
      for (int i = 0; i < 500 && waiting.load() == 0 && !done.load(); ++i) ::Sleep(20);
      const int before = connections.load();
      // A start may find the DMFT still holding the region for a moment (the start then
      // fails by design with 183); it is tried again.
      bool started = false;
      for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        started = service.Start(60000, reason);
        if (!started) {
          PrintLine("lumora-soak: the start failed: " + reason + "; trying again");
          ::Sleep(1000);
        }
      }
      if (!started) {
        PrintLine("lumora-soak: the service did not start again");
        ++controlFailures;
        break;
      }
      for (int i = 0; i < 3000 && connections.load() == before && !done.load(); ++i) ::Sleep(20);
      expectedFrom = ::GetTickCount64();
      runs.emplace_back();
      baselinePending = true;
      baselineAt = ::GetTickCount64() + 30000;
      baselineFrame = frame.load() + 5000;
    }
  }
  runs.back().handlesAtEnd = service.HandleCount();
  dmft.join();
  ClearFaults();
  wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", 0);

  for (size_t turn = 0; turn < settings.phases.size(); ++turn) {
    const dmft_sim::Geometry& g = settings.phases[turn].geometry;
    const uint64_t answers = watch.answers[turn];
    char share[16];
    std::snprintf(share, sizeof share, "%.1f",
                  answers == 0 ? 0.0
                               : 100.0 * static_cast<double>(watch.processed[turn]) /
                                     static_cast<double>(answers));
    PrintLine("lumora-soak: turn " + std::to_string(turn + 1) + " (" + std::to_string(g.width) +
              "x" + std::to_string(g.height) + (g.format == 2 ? " YUY2" : " NV12") +
              "): " + std::to_string(answers) + " answers, " +
              std::to_string(watch.processed[turn]) + " processed (" + share + " %)");
  }
  const dmft_sim::RunTally& tally = session.Tally();
  std::string handles;
  uint64_t leaks = 0;
  for (const ServiceRun& run : runs) {
    const bool settled = run.handlesAtStart != kUnsettled;
    const bool leaked =
        run.handlesAtEnd < 0 || (settled && (run.handlesAtStart < 0 ||
                                             run.handlesAtEnd > run.handlesAtStart + kHandleSlack));
    leaks += leaked ? 1 : 0;
    handles += (handles.empty() ? "" : ", ") +
               (settled ? std::to_string(run.handlesAtStart) : std::string("not settled")) +
               " -> " + std::to_string(run.handlesAtEnd) + (leaked ? " (LEAK)" : "");
  }
  const bool channelBack = ran && tally.Restarts() == restartsDone;
  char worst[32];
  std::snprintf(worst, sizeof worst, "%.2f", tally.Worst() / 1000);
  PrintLine("lumora-soak: " + tally.Summary());
  PrintLine("lumora-soak: " + std::to_string(selectionChanges) + " selection changes; " +
            std::to_string(restartsDone) + " restarts, the channel " +
            (channelBack ? "back after each" : "NOT back after each") +
            "; service handles settled -> at its end, for each run of it: " + handles);
  const uint64_t failures =
      tally.Failures() + (channelBack ? 0 : 1) + leaks + controlFailures + stalls;
  PrintLine("lumora-soak: missing " + std::to_string(tally.Missing()) + ", extra " +
            std::to_string(tally.Extra()) + ", torn " + std::to_string(tally.Torn()) +
            ", wrong geometry or foreign " + std::to_string(tally.Foreign()) +
            ", processing stalled " + std::to_string(stalls) + ", worst round trip " + worst +
            " ms; " + std::to_string(failures) + " failures");
  return failures == 0 ? 0 : 1;
}
