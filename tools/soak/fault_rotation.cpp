// The fault rotation's steps, its GPU faults' resumption and its report.
#include "fault_rotation.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace soak {
namespace {

constexpr const char* kGpuResets = FaultRotation::kGpuResetsName;
constexpr char kNoDevice[] = "NoDevice";

std::string Seconds(uint64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000);
  return text;
}

// What a GPU fault's end is called: processing resumes "after" it.
std::string EndWords(const Fault& fault) {
  return fault.kind == Fault::Kind::GpuReset ? "the GPU reset" : "the GPU came back";
}

}  // namespace

Fault Stretch(double from, double to, const char* name, uint32_t value, const char* what) {
  return {Fault::Kind::Stretch, from, to, name, value, what, 0};
}

Fault GpuReset(double at) { return {Fault::Kind::GpuReset, at, at, kGpuResets, 0, "", 0}; }

Fault GpuGone(double at, uint32_t goneMs) {
  return {Fault::Kind::GpuGone, at, at, "", 0, "", goneMs};
}

FaultRotation::FaultRotation(std::vector<Fault> faults, uint64_t frames, uint64_t judgedAfterMs)
    : judgedAfterMs_(judgedAfterMs) {
  const auto frameAt = [frames](double share) {
    return static_cast<uint64_t>(std::llround(share * static_cast<double>(frames)));
  };
  for (Fault& fault : faults) {
    Tracked tracked;
    tracked.fromFrame = frameAt(fault.from);
    tracked.toFrame = frameAt(fault.to);
    tracked.fault = std::move(fault);
    faults_.push_back(std::move(tracked));
  }
}

RotationStep FaultRotation::Advance(uint64_t frame, uint64_t nowMs) {
  RotationStep step;
  for (Tracked& t : faults_) {
    const Fault& fault = t.fault;
    switch (fault.kind) {
      case Fault::Kind::Stretch: {
        const bool on = frame >= t.fromFrame && frame < t.toFrame;
        if (on == t.on) break;
        t.on = on;
        step.writes.push_back({fault.name, on ? fault.value : 0});
        step.lines.push_back(std::string(fault.what) + (on ? " from here" : " no more"));
        (on ? step.began : step.ended) = true;
        break;
      }
      case Fault::Kind::GpuReset:
        if (t.outcome != Outcome::NotReached || frame < t.fromFrame) break;
        t.beganFrame = t.endFrame = frame;
        t.endMs = nowMs;
        t.outcome = Outcome::Pending;
        step.writes.push_back({kGpuResets, ++resets_});
        step.lines.push_back("the GPU reset: every device and context killed");
        step.began = step.ended = true;
        break;
      case Fault::Kind::GpuGone:
        if (t.outcome == Outcome::NotReached && frame >= t.fromFrame) {
          t.beganFrame = frame;
          t.goneUntilMs = nowMs + fault.goneMs;
          t.outcome = Outcome::On;
          // No device is listed by the time the reset is seen.
          step.writes.push_back({kNoDevice, 1});
          step.writes.push_back({kGpuResets, ++resets_});
          step.lines.push_back("the GPU gone from here, for " + Seconds(fault.goneMs) +
                               " (a reset, and no device listed)");
          step.began = true;
        } else if (t.outcome == Outcome::On && nowMs >= t.goneUntilMs) {
          t.endFrame = frame;
          t.endMs = nowMs;
          t.outcome = Outcome::Pending;
          step.writes.push_back({kNoDevice, 0});
          step.lines.push_back("the GPU gone no more");
          step.ended = true;
        }
        break;
    }
  }
  return step;
}

bool FaultRotation::AnyOn() const {
  for (const Tracked& t : faults_) {
    if (t.on || t.outcome == Outcome::On) return true;
  }
  return false;
}

bool FaultRotation::Judging() const {
  for (const Tracked& t : faults_) {
    if (t.outcome == Outcome::On || t.outcome == Outcome::Pending) return true;
  }
  return false;
}

std::vector<std::string> FaultRotation::ProcessingAdvanced(uint64_t sequence, uint64_t atMs) {
  std::vector<std::string> lines;
  for (Tracked& t : faults_) {
    // A result of a frame sent before the fault's end (still on its way) is no resumption.
    if (t.outcome != Outcome::Pending || sequence <= t.endFrame) continue;
    t.outcome = Outcome::Resumed;
    t.afterMs = atMs > t.endMs ? atMs - t.endMs : 0;
    lines.push_back("processing resumed " + Seconds(t.afterMs) + " after " + EndWords(t.fault));
  }
  return lines;
}

std::vector<std::string> FaultRotation::JudgeStalls(uint64_t nowMs) {
  std::vector<std::string> lines;
  for (Tracked& t : faults_) {
    if (t.outcome != Outcome::Pending || nowMs < t.endMs || nowMs - t.endMs <= judgedAfterMs_) {
      continue;
    }
    t.outcome = Outcome::Stalled;
    lines.push_back("no new processed answer within " + Seconds(judgedAfterMs_) + " after " +
                    EndWords(t.fault) + ": processing has stalled");
  }
  return lines;
}

std::vector<std::string> FaultRotation::Close(uint64_t nowMs, bool atStop) {
  std::vector<std::string> lines;
  for (Tracked& t : faults_) {
    if (t.outcome != Outcome::NotReached && t.outcome != Outcome::On) t.closed = true;
    if (t.outcome != Outcome::Pending) continue;
    t.outcome = Outcome::NotJudged;
    t.afterMs = nowMs > t.endMs ? nowMs - t.endMs : 0;
    t.closedAtStop = atStop;
    lines.push_back("processing had not resumed " + Seconds(t.afterMs) + " after " +
                    EndWords(t.fault) +
                    (atStop ? ", at the service's stop" : ", at the run's end") + ": not judged");
  }
  return lines;
}

std::optional<FaultRotation::Unresumed> FaultRotation::FirstUnresumed() const {
  for (const Tracked& t : faults_) {
    if (t.outcome == Outcome::Pending || (t.outcome == Outcome::Stalled && !t.closed)) {
      return Unresumed{EndWords(t.fault), t.endMs};
    }
  }
  return std::nullopt;
}

std::string FaultRotation::Report() const {
  std::string report;
  for (const Tracked& t : faults_) {
    const Fault& fault = t.fault;
    if (fault.kind == Fault::Kind::Stretch) continue;
    const bool reset = fault.kind == Fault::Kind::GpuReset;
    std::string item = reset ? "the GPU reset" : "the GPU gone for " + Seconds(fault.goneMs);
    const uint64_t frame = t.outcome == Outcome::NotReached ? t.fromFrame : t.beganFrame;
    item += (reset ? " at frame " : " from frame ") + std::to_string(frame) + ": ";
    const std::string after = reset ? "" : " after its return";
    switch (t.outcome) {
      case Outcome::NotReached:
        item += "not reached";
        break;
      case Outcome::On:
        item += "still gone at the run's end, not judged";
        break;
      case Outcome::Pending:
        item += "not judged yet";
        break;
      case Outcome::Resumed:
        item += "processing resumed " +
                (reset ? "after " + Seconds(t.afterMs) : Seconds(t.afterMs) + after);
        break;
      case Outcome::Stalled:
        item += "processing not resumed within " + Seconds(judgedAfterMs_) + after + ", stalled";
        break;
      case Outcome::NotJudged:
        item +=
            "not judged, " +
            (t.closedAtStop ? std::string("the service's stop") : std::string("the run's end")) +
            " came " + Seconds(t.afterMs) + (reset ? " after it" : after);
        break;
    }
    report += (report.empty() ? "" : "; ") + item;
  }
  return report;
}

}  // namespace soak
