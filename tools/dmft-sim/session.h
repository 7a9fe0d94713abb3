// dmft-sim's run: the DMFT's side of the hand-shake over a channel peer (CMD_INIT and
// CMD_SETUP on every connection, then the frames), every answer judged and counted,
// following the service across its stops and restarts.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame_stamp.h"
#include "peer_clock.h"
#include "round_trips.h"
#include "sent_frames.h"

struct DMFTSharedData;

namespace dmft_sim {

// The named objects as a DMFT holds them.
class ChannelPeer {
 public:
  // Opens the region and both events by name; false (holding nothing) when any is missing.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // The record while open.
  virtual DMFTSharedData* Record() = 0;
  // Takes a completion that is already set, if any.
  virtual bool TakePendingCompletion() = 0;
  virtual void SignalStart() = 0;
  virtual bool WaitForCompletion(uint32_t timeoutMs) = 0;
  // Why the last Open failed, in words ("the region ... cannot be opened: error 2 (...)");
  // empty when the peer cannot say.
  virtual std::string OpenFailure() const { return {}; }

 protected:
  ~ChannelPeer() = default;
};

// One stretch of frames of one geometry at one rate, after a CMD_SETUP when asked.
struct Phase {
  Geometry geometry;
  uint64_t frames = 0;
  double framesPerSecond = 30;
  bool setupFirst = false;
};

struct SessionSettings {
  std::vector<Phase> phases;
  uint32_t answerTimeoutMs = 2000;
  uint32_t reopenPeriodMs = 200;
  uint32_t serviceWaitMs = 30000;    // how long to wait for a service that is not there
  uint64_t progressEveryFrames = 0;  // 0: no progress lines
  // A processed answer made from a frame sent longer ago than this is stale.
  uint32_t maxAnswerAgeMs = 2000;
  // The first frame's sequence number (a run that starts with a number of its own tells
  // the results of an earlier run apart from its own).
  uint32_t firstSequence = 0;
  // Frames stamped and answers judged by their stamps; without, see JudgeUnstamped.
  bool stamped = true;
  // When given: once it is raised, the run ends before its next frame (a caller that
  // streams until its own checks are done ends it so).
  const std::atomic<bool>* stop = nullptr;
};

// Draws frame `index` of `geometry` into `frame` (the stamp is written over it after).
using FrameSource = std::function<void(uint8_t* frame, const Geometry& geometry, uint64_t index)>;
// Told of every frame's input and answer, for saving chosen pairs.
using PairSink = std::function<void(uint64_t index, const Geometry& geometry, const uint8_t* input,
                                    const uint8_t* answer, const Verdict& verdict)>;
// One line of output (progress and events), without its line end.
using LineSink = std::function<void(const std::string& line)>;

class Session {
 public:
  Session(ChannelPeer& peer, PeerClock& clock, SessionSettings settings, FrameSource source,
          LineSink lines, PairSink pairs = {});
  // Runs every phase; false when the service could not be reached in time.
  bool Run();
  const RunTally& Tally() const { return tally_; }

 private:
  // Opens the channel and begins a stream with CMD_INIT and CMD_SETUP of the current
  // phase's geometry; a service that stops meanwhile is opened again.
  bool Connect();
  // Reads dwServerStatus; on 0 after 1, closes and connects again (with CMD_INIT).
  bool Follow();
  // Closes the channel of a service that stopped.
  void Lose();
  // One request; false when it went unanswered.
  bool Request(uint32_t command, const Geometry& geometry, uint64_t index);

  ChannelPeer& peer_;
  PeerClock& clock_;
  SessionSettings settings_;
  FrameSource source_;
  LineSink lines_;
  PairSink pairs_;
  RunTally tally_;
  bool connected_ = false;
  const Phase* phase_ = nullptr;  // the phase being streamed
  uint32_t sequence_ = 0;
  uint32_t connectionFirst_ = 0;  // the first sequence number sent on this connection
  SentFrames sentFrames_;
  std::vector<uint8_t> sent_;
  std::vector<uint8_t> answer_;
};

// The geometry's number in its stamps: the same geometry always gets the same number.
uint8_t GeometryNumber(const Geometry& geometry);

}  // namespace dmft_sim
