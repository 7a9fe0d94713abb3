// The soak's fault rotation: stretches of the run during which the SDK stand-in has a
// fault, GPU resets, and a GPU gone for a while, each at a share of the run's frames;
// what to write under the stand-in's Faults key and what to say as the run reaches them,
// and each GPU fault's judgement: how long processing took to resume after it. OS-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace soak {

struct Fault {
  enum class Kind {
    Stretch,   // `name` holds `value` from `from` to `to`
    GpuReset,  // GpuResets goes up by one at `from`
    GpuGone,   // NoDevice and a reset at `from`, NoDevice cleared `goneMs` later
  };
  Kind kind = Kind::Stretch;
  double from = 0, to = 0;  // shares of the run's frames
  const char* name = "";
  uint32_t value = 0;
  const char* what = "";  // the stretch's words in the lines
  uint32_t goneMs = 0;
};

Fault Stretch(double from, double to, const char* name, uint32_t value, const char* what);
Fault GpuReset(double at);
Fault GpuGone(double at, uint32_t goneMs);

// A value to write under HKLM\SOFTWARE\KoExpVimaStandin\Faults.
struct FaultWrite {
  std::string name;
  uint32_t value = 0;
  bool operator==(const FaultWrite&) const = default;
};

struct RotationStep {
  std::vector<FaultWrite> writes;  // in this order
  std::vector<std::string> lines;  // each to follow "frame N: "
  bool began = false;              // a fault began
  bool ended = false;              // a fault ended: processing is expected from now on
};

// Each GPU fault is judged by the soak's rule, counted from its end: processing has
// resumed (a processed answer of a frame sent after the end) within `judgedAfterMs`, or it
// has stalled; a stop of the service or the run's end before either leaves it not judged.
class FaultRotation {
 public:
  // `frames`: the run's frames, which the shares are of.
  FaultRotation(std::vector<Fault> faults, uint64_t frames, uint64_t judgedAfterMs);

  // What changes once `frame` is being sent at `nowMs`.
  RotationStep Advance(uint64_t frame, uint64_t nowMs);
  bool AnyOn() const;
  // Whether a GPU fault is on or ended and not judged yet.
  bool Judging() const;

  // The newest processed answer, made from frame `sequence`, came at `atMs`: a GPU fault
  // after whose end no frame sent had been processed yet is resumed from. Answers a line
  // for each.
  std::vector<std::string> ProcessingAdvanced(uint64_t sequence, uint64_t atMs);
  // A GPU fault not resumed from within the bound of its end has stalled. Answers a line
  // for each (each a stall).
  std::vector<std::string> JudgeStalls(uint64_t nowMs);
  // The service is being stopped (`atStop`) or the run is over: a GPU fault not judged
  // yet is left so. Answers a line for each.
  std::vector<std::string> Close(uint64_t nowMs, bool atStop);
  // A GPU fault of this run of the service (since the last Close) that processing has not
  // resumed from: not judged yet, or stalled (the first, when several are): what
  // processing resumes after, and when it ended.
  struct Unresumed {
    std::string after;
    uint64_t endMs = 0;
  };
  std::optional<Unresumed> FirstUnresumed() const;
  // The outcome of each GPU fault, for the report; empty when the rotation has none.
  std::string Report() const;
  // The write of a GPU reset made outside the rotation (the quiet reading's), counted with
  // the rotation's own, so that each one raises GpuResets.
  FaultWrite GpuResetWrite() { return {kGpuResetsName, ++resets_}; }
  static constexpr char kGpuResetsName[] = "GpuResets";

 private:
  enum class Outcome { NotReached, On, Pending, Resumed, Stalled, NotJudged };
  struct Tracked {
    Fault fault;
    uint64_t fromFrame = 0, toFrame = 0;
    Outcome outcome = Outcome::NotReached;
    bool on = false;  // a stretch's state
    uint64_t beganFrame = 0;
    uint64_t goneUntilMs = 0;
    uint64_t endMs = 0, endFrame = 0;
    uint64_t afterMs = 0;  // from the end to the resumption, or to the close
    bool closedAtStop = false;
    bool closed = false;  // of an earlier run of the service
  };

  std::vector<Tracked> faults_;
  uint64_t judgedAfterMs_;
  uint32_t resets_ = 0;
};

}  // namespace soak
