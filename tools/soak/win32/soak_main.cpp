// lumora-soak.exe: the installed service LumoraSvc under load for a long run. A DMFT
// (dmft-sim's run, over the named objects) sends frames back to back, 1920x1080 NV12 and
// 640x480 YUY2 in turns, each turn after a CMD_SETUP, then a closing stretch at 60 frames
// a second that the soak ends once its last checks are made; meanwhile the selection
// changes at random every few hundred frames through the registry, the SDK stand-in
// refuses frames, fails syncs, hangs a sync and slows frames for stretches of the run,
// its GPU is reset once and gone for a few seconds once, and the service is stopped and
// started again through the control manager. Processing must go on: while the selection
// has effects on, outside the faults and while connected, the newest processed answer
// must advance within kStallBoundMs (counted from the end of a fault, a reconnection or a
// change from no effect); after a GPU fault, within kStallBoundMs of its end, with effects
// kept on. Each run of the service has its handles read twice in the same state (no
// effect, no set-up, a quiet second), once settled and at its end, and leaks when they
// grow by more than kHandleSlack. Prints a progress line as it goes, and at the end the
// processed share of each turn and a report. Exit code: 0 when nothing failed, 1 when
// anything did, 2 for a bad command line, 3 when the service could not be opened or
// started. --help, -h and /? print the usage on standard output.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "fault_rotation.h"
#include "handle_judgement.h"
#include "machine_registry.h"
#include "quiet_reading.h"
#include "scene_frame.h"
#include "session.h"
#include "soak_options.h"
#include "stall_watch.h"
#include "win32/named_channel.h"
#include "win32/service_control.h"
#include "win32/service_view.h"
#include "win32/system_peer_clock.h"

namespace {

constexpr char kEffectsKey[] = "SOFTWARE\\Norvane\\Display\\DMFT";
constexpr char kFaultsKey[] = "SOFTWARE\\KoExpVimaStandin\\Faults";
// Growth of the service's handle count between the two quiet readings of one run of it
// that counts as a leak.
constexpr int kHandleSlack = 2;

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

// The faults, at shares of the run's frames, away from the stops of the default run (at
// 25, 50 and 75 %) and from its settled readings (from each start on); each GPU fault in a
// run of the service that ends with a stop, which waits for it to be judged.
std::vector<soak::Fault> Faults() {
  return {
      soak::Stretch(0.10, 0.12, "ProcessingFrame", static_cast<uint32_t>(-1), "frames refused"),
      soak::GpuReset(0.15),
      soak::Stretch(0.30, 0.32, "SyncOperation", static_cast<uint32_t>(-7), "syncs failing"),
      soak::Stretch(0.45, 0.455, "SyncOperation", 1, "a sync that hangs"),
      soak::Stretch(0.60, 0.62, "FrameDelayMs", 80, "frames slowed to 80 ms"),
      soak::GpuGone(0.65, 5000),
  };
}

// The first is no effect; the others have effects on.
constexpr uint32_t kSelections[] = {0x0,     0x1,     0x21,    0x31,    0x2,     0x100, 0x10000,
                                    0x50000, 0x70000, 0x10101, 0x50121, 0x70131, 0x102};
static_assert(kSelections[0] == 0);
// Held while the settled reading's warm-up resets the GPU: blur, so that frames go to the
// SDK and its loss is found.
constexpr uint32_t kRecoverySelection = 0x21;

// How long processing may stand still while it should go on.
constexpr ULONGLONG kStallBoundMs = 10000;
constexpr uint64_t kTurnFrames = 5000;
constexpr double kClosingRate = 60;
constexpr uint64_t kClosingFrames = 3600;

// Each turn's answers and how many of them were new processed results (not repeats),
// counted by the session's thread and read once it has ended; and when the newest
// processed answer last advanced, and the frame it was made from (its sequence number,
// which is the frame's index in this run).
struct ProcessingWatch {
  std::vector<uint64_t> answers, processed;
  std::atomic<ULONGLONG> advancedAt{0};
  std::atomic<uint32_t> newestSequence{0};
  bool haveNewest = false;
};

}  // namespace

int main(int argc, char** argv) {
  const soak::SoakOptions options =
      soak::ParseSoakOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (options.kind == soak::SoakOptions::Kind::Help) {
    std::fputs(soak::kSoakUsage, stdout);
    return 0;
  }
  if (options.kind == soak::SoakOptions::Kind::Invalid) {
    std::fprintf(stderr, "%s\n%s", options.error.c_str(), soak::kSoakUsage);
    return 2;
  }
  const uint64_t frames = options.frames, restarts = options.restarts, seed = options.seed;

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
  // Then the closing stretch: the last turn's frames at 60 a second while the soak finishes
  // its checks (a GPU fault not judged yet, the last end reading), which need the service
  // to take requests; the soak ends it, within a minute.
  const dmft_sim::Geometry lastGeometry = settings.phases.back().geometry;
  settings.phases.push_back({lastGeometry, kClosingFrames, kClosingRate, false});
  std::atomic<bool> closed{false};
  settings.stop = &closed;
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
  // One count for each turn and one for the closing stretch.
  const size_t turns = settings.phases.size() - 1;
  watch.answers.assign(turns + 1, 0);
  watch.processed.assign(turns + 1, 0);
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
      [&watch, frames, turns](uint64_t index, const dmft_sim::Geometry&, const uint8_t*,
                              const uint8_t*, const dmft_sim::Verdict& verdict) {
        const size_t turn =
            index >= frames ? turns : std::min<size_t>(index / kTurnFrames, turns - 1);
        ++watch.answers[turn];
        // A repeat of the newest result (while the next frame is processed) is no new one.
        if (verdict.kind != dmft_sim::AnswerKind::Processed) return;
        if (!watch.haveNewest || verdict.stamp.sequence != watch.newestSequence.load()) {
          ++watch.processed[turn];
          watch.haveNewest = true;
          watch.newestSequence.store(verdict.stamp.sequence);
          watch.advancedAt.store(::GetTickCount64());
        }
      });
  bool ran = false;
  std::thread dmft([&] {
    ran = session.Run();
    done.store(true);
  });

  std::mt19937_64 random(seed);
  soak::FaultRotation rotation(Faults(), frames, kStallBoundMs);
  soak::StallWatch stallWatch(kStallBoundMs, ::GetTickCount64());
  std::vector<soak::RunHandles> runs(1);
  uint64_t nextHandleLine = 10000;
  uint64_t nextSelection = 300, selectionChanges = 0, restartsDone = 0, controlFailures = 0;
  uint64_t stalls = 0;
  uint64_t f = 0;
  const auto say = [&](const std::string& line) {
    PrintLine("lumora-soak: frame " + std::to_string(f) + ": " + line);
  };
  const auto sayAll = [&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) say(line);
  };

  // The selection written last, and the random walk's, which a reading holds at no effect
  // and puts back.
  uint32_t lastSelection = 0x1, walkSelection = 0x1;
  const auto select = [&](uint32_t selection) {
    wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", selection);
    if (lastSelection == 0 && selection != 0) stallWatch.ExpectFrom(::GetTickCount64());
    lastSelection = selection;
  };

  // The quiet reading under way, if any, and which of the run's two it is. The settled
  // one first sets the service up for every selection with an effect and has the SDK
  // recover once from a GPU reset, so that what one brings up once and keeps is there at
  // both.
  std::optional<soak::QuietReading> reading;
  bool readingEnd = false;
  ULONGLONG readingBegan = 0;
  const std::vector<uint32_t> warmUp(std::begin(kSelections) + 1, std::end(kSelections));
  const auto beginReading = [&](bool atEnd) {
    readingBegan = ::GetTickCount64();
    reading.emplace(readingBegan, atEnd ? std::vector<uint32_t>() : warmUp,
                    atEnd ? std::nullopt : std::optional<uint32_t>(kRecoverySelection));
    readingEnd = atEnd;
    select(reading->Selection());
  };
  const auto endReading = [&] {
    reading.reset();
    select(walkSelection);
  };
  // Why no reading can be taken now, the same for both ends of a run: the GPU gone, or a
  // GPU fault of this run of the service that processing has not resumed from (the SDK
  // then holds fewer parts). The other faults concern frames, which the SDK is not given
  // with no effect on.
  const auto whyNoReading = [&]() -> std::string {
    if (const auto unresumed = rotation.FirstUnresumed()) {
      return "processing had not resumed after " + unresumed->after;
    }
    return rotation.Judging() ? "the GPU was gone" : "";
  };
  // The run's end reading begins, or is left out for the reason there is.
  bool endRead = false;
  const auto beginEndReading = [&] {
    if (reading) endReading();
    const std::string why = whyNoReading();
    if (why.empty()) {
      beginReading(true);
    } else {
      runs.back().end = soak::HandleReading::NotTaken("not read: " + why);
      endRead = true;
    }
  };
  const auto lookOnce = [&] {
    reading->Look(::GetTickCount64(), soak::win32::ReadServiceView(),
                  [&] { return service.HandleCount(); });
    if (!reading->Done()) {
      if (reading->Selection() != lastSelection) select(reading->Selection());
      return false;
    }
    const soak::HandleReading taken =
        reading->Count() ? soak::HandleReading::Of(*reading->Count())
                         : soak::HandleReading::Failed("not read: " + reading->Failure());
    (readingEnd ? runs.back().end : runs.back().settled) = taken;
    char took[32];
    std::snprintf(took, sizeof took, "%.1f s",
                  static_cast<double>(::GetTickCount64() - readingBegan) / 1000);
    say(std::string("handles with no effect, ") +
        (readingEnd ? "at the end of this run of the service: " : "settled: ") +
        (taken.count ? std::to_string(*taken.count) : taken.why) + " (" + took + ")");
    return true;
  };

  // The settled reading of a run of the service is due from its start (its warm-up brings
  // up what the selections bring up); it waits while no reading can be taken.
  bool settledPending = true;
  // Why the settled reading, once due, could not be taken (the last reason seen).
  std::string settledBlocked;
  const auto settledWhy = [&] {
    return settledBlocked.empty() ? std::string("not settled") : "not settled: " + settledBlocked;
  };
  bool wasWaiting = false;
  ULONGLONG lastAdvance = 0;
  while (!done.load()) {
    ::Sleep(20);
    f = frame.load(std::memory_order_relaxed);
    ULONGLONG now = ::GetTickCount64();
    if (const ULONGLONG advanced = watch.advancedAt.load(); advanced != lastAdvance) {
      lastAdvance = advanced;
      sayAll(rotation.ProcessingAdvanced(watch.newestSequence.load(), advanced));
    }
    const soak::RotationStep step = rotation.Advance(f, now);
    for (const soak::FaultWrite& write : step.writes) {
      wine_testing::SetMachineDword(kFaultsKey, write.name.c_str(), write.value);
    }
    sayAll(step.lines);
    if (step.ended) stallWatch.ExpectFrom(now);
    if (const std::vector<std::string> stalled = rotation.JudgeStalls(now); !stalled.empty()) {
      stalls += stalled.size();
      sayAll(stalled);
      stallWatch.ExpectFrom(now);
    }
    if (step.began && rotation.Judging() && reading) {
      // Taken again later when settled; the end of the run has none.
      if (readingEnd) {
        runs.back().end = soak::HandleReading::NotTaken("not read: a GPU fault began meanwhile");
        endRead = true;
      }
      endReading();
    }
    if (reading && reading->TakeGpuReset()) {
      const soak::FaultWrite write = rotation.GpuResetWrite();
      wine_testing::SetMachineDword(kFaultsKey, write.name.c_str(), write.value);
      say("the GPU reset of the settled reading's warm-up");
      stallWatch.ExpectFrom(now);
    }
    if (reading && lookOnce()) {
      if (readingEnd) {
        endRead = true;
      } else {
        settledPending = false;
      }
      endReading();
    }
    now = ::GetTickCount64();
    if (settledPending && !reading) {
      settledBlocked = whyNoReading();
      if (settledBlocked.empty()) beginReading(false);
    }
    if (f >= nextHandleLine) {
      say("the service holds " + std::to_string(service.HandleCount()) + " handles");
      nextHandleLine += 10000;
    }
    // While a GPU fault is on or judged, the walk keeps effects on, so that processing can
    // resume; the fault's own rule judges it, not the stall rule.
    const bool judging = rotation.Judging();
    if (!reading && f >= nextSelection) {
      walkSelection = judging ? kSelections[1 + random() % (std::size(kSelections) - 1)]
                              : kSelections[random() % std::size(kSelections)];
      select(walkSelection);
      ++selectionChanges;
      nextSelection = f + 200 + random() % 400;
    }
    const bool isWaiting = waiting.load() != 0;
    if (wasWaiting && !isWaiting) stallWatch.ExpectFrom(now);
    wasWaiting = isWaiting;
    if (stallWatch.Stalled(now, watch.advancedAt.load(),
                           lastSelection != 0 && !rotation.AnyOn() && !judging && !isWaiting)) {
      ++stalls;
      say("no new processed answer for " + std::to_string(kStallBoundMs / 1000) +
          " s with selection " + Hex(lastSelection) + " on: processing has stalled");
    }
    // A stop, and the end of the closing stretch, wait for every GPU fault to end and be
    // judged (within its time and the bound), for a settled reading under way and for the
    // run's end reading; a stop that waits past the run's frames is made in the closing
    // stretch.
    const bool stopDue =
        restartsDone < restarts && f >= (restartsDone + 1) * frames / (restarts + 1);
    if (!stopDue && !(restartsDone >= restarts && f >= frames)) continue;
    if (judging || (reading && !readingEnd)) continue;
    if (!endRead && !(reading && readingEnd)) beginEndReading();
    if (!endRead) continue;
    if (!stopDue) {
      closed.store(true);
      continue;
    }
    if (settledPending) runs.back().settled = soak::HandleReading::NotTaken(settledWhy());
    sayAll(rotation.Close(::GetTickCount64(), true));
    ++restartsDone;
    say("stopping the service (" + std::to_string(restartsDone) + " of " +
        std::to_string(restarts) + "), selection " + Hex(lastSelection));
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
    stallWatch.ExpectFrom(::GetTickCount64());
    runs.emplace_back();
    settledPending = true;
    settledBlocked.clear();
    endRead = false;
  }
  // The DMFT ended before the closing stretch did (or the service did not start again).
  if (!endRead) runs.back().end = soak::HandleReading::NotTaken("not read: the run ended first");
  if (settledPending) runs.back().settled = soak::HandleReading::NotTaken(settledWhy());
  sayAll(rotation.Close(::GetTickCount64(), false));
  closed.store(true);
  dmft.join();
  ClearFaults();
  wine_testing::SetMachineDword(kEffectsKey, "KoSDKEffectEnum", 0);

  for (size_t turn = 0; turn <= turns; ++turn) {
    const dmft_sim::Geometry& g = settings.phases[turn].geometry;
    const uint64_t answers = watch.answers[turn];
    char share[16];
    std::snprintf(share, sizeof share, "%.1f",
                  answers == 0 ? 0.0
                               : 100.0 * static_cast<double>(watch.processed[turn]) /
                                     static_cast<double>(answers));
    const std::string what = turn < turns ? "turn " + std::to_string(turn + 1) : "closing stretch";
    PrintLine("lumora-soak: " + what + " (" + std::to_string(g.width) + "x" +
              std::to_string(g.height) + (g.format == 2 ? " YUY2" : " NV12") +
              (turn < turns ? "" : " at 60 a second") + "): " + std::to_string(answers) +
              " answers, " + std::to_string(watch.processed[turn]) + " processed (" + share +
              " %)");
  }
  const dmft_sim::RunTally& tally = session.Tally();
  const soak::HandleJudgement handles = soak::JudgeHandles(runs, kHandleSlack);
  const bool channelBack = ran && tally.Restarts() == restartsDone;
  char worst[32];
  std::snprintf(worst, sizeof worst, "%.2f", tally.Worst() / 1000);
  PrintLine("lumora-soak: " + tally.Summary());
  PrintLine("lumora-soak: " + std::to_string(selectionChanges) + " selection changes; " +
            std::to_string(restartsDone) + (restartsDone == 1 ? " restart" : " restarts") +
            ", the channel " + (channelBack ? "back after each" : "NOT back after each") +
            "; service handles with no effect, settled -> at its end, for each run of it: " +
            handles.text);
  if (const std::string gpu = rotation.Report(); !gpu.empty()) {
    PrintLine("lumora-soak: GPU faults: " + gpu);
  }
  const uint64_t failures = tally.Failures() + (channelBack ? 0 : 1) + handles.leaks +
                            handles.failedReadings + controlFailures + stalls;
  PrintLine("lumora-soak: missing " + std::to_string(tally.Missing()) + ", extra " +
            std::to_string(tally.Extra()) + ", torn " + std::to_string(tally.Torn()) +
            ", wrong geometry or foreign " + std::to_string(tally.Foreign()) +
            ", processing stalled " + std::to_string(stalls) + ", worst round trip " + worst +
            " ms; " + std::to_string(failures) + " failures");
  return failures == 0 ? 0 : 1;
}
