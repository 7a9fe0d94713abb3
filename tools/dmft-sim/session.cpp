// dmft-sim's run.
#include "session.h"

#include <atomic>
#include <cstring>

#include "channel/dmft_channel.h"

namespace dmft_sim {

namespace {

uint32_t ServerStatus(DMFTSharedData* record) {
  return std::atomic_ref<uint32_t>(record->dwServerStatus).load();
}

}  // namespace

uint8_t GeometryNumber(const Geometry& geometry) {
  uint32_t hash = 2166136261u;
  for (uint32_t word : {geometry.width, geometry.height, geometry.stride, geometry.format}) {
    hash = (hash ^ word) * 16777619u;
  }
  return static_cast<uint8_t>(hash % 255 + 1);
}

Session::Session(ChannelPeer& peer, PeerClock& clock, SessionSettings settings, FrameSource source,
                 LineSink lines, PairSink pairs)
    : peer_(peer),
      clock_(clock),
      settings_(std::move(settings)),
      source_(std::move(source)),
      lines_(std::move(lines)),
      pairs_(std::move(pairs)),
      sequence_(settings_.firstSequence % (kLargestSequence + 1)),
      sentFrames_(uint64_t{settings_.maxAnswerAgeMs} * 1000),
      sent_(DMFT_MAX_FRAME_BYTES),
      answer_(DMFT_MAX_FRAME_BYTES) {}

bool Session::Connect() {
  const uint64_t wait = uint64_t{settings_.serviceWaitMs} * 1000;
  uint64_t deadline = clock_.NowMicroseconds() + wait;
  std::string why;  // why the last try found no service ready
  while (true) {
    if (!peer_.Open()) {
      why = peer_.OpenFailure();
    } else {
      const uint32_t status = ServerStatus(peer_.Record());
      if (status == 1) {
        connected_ = true;
        // A completion left from before belongs to no request of ours, and a result of a
        // frame sent before belongs to no stream of this connection.
        peer_.TakePendingCompletion();
        connectionFirst_ = sequence_;
        sentFrames_.Clear();
        // A stream starts with INIT and SETUP: until a frame of the new stream is
        // processed the service answers with the input, never with a result of an earlier
        // stream.
        const Geometry& geometry = phase_->geometry;
        const bool begun = Request(CMD_INIT, geometry, 0) && Request(CMD_SETUP, geometry, 0);
        // An answer missing while the service runs is counted and the stream goes on; a
        // service that stopped meanwhile is waited for again.
        if (begun || ServerStatus(peer_.Record()) == 1) return true;
        Lose();
        deadline = clock_.NowMicroseconds() + wait;
        continue;
      }
      // Not ready: a service that is starting, or one that is going away. The region is
      // not held meanwhile, so a service that starts again can create it anew.
      peer_.Close();
      why = "the channel is there, but its service is not ready (dwServerStatus " +
            std::to_string(status) + ")";
    }
    if (clock_.NowMicroseconds() >= deadline) {
      lines_("dmft-sim: no service was ready within " + std::to_string(settings_.serviceWaitMs) +
             " ms" + (why.empty() ? "" : ": " + why));
      return false;
    }
    clock_.SleepMs(settings_.reopenPeriodMs);
  }
}

void Session::Lose() {
  lines_("dmft-sim: the service stopped; waiting for it to come back");
  peer_.Close();
  connected_ = false;
  tally_.AddRestart();
}

bool Session::Follow() {
  if (connected_ && ServerStatus(peer_.Record()) == 1) return true;
  if (connected_) Lose();
  if (!Connect()) return false;
  lines_("dmft-sim: connected to the service");
  return true;
}

bool Session::Request(uint32_t command, const Geometry& geometry, uint64_t index) {
  DMFTSharedData* record = peer_.Record();
  const uint64_t bytes = FrameBytes(geometry);
  if (peer_.TakePendingCompletion()) {
    // The stop may set the completion once without a request; any other is extra.
    if (ServerStatus(record) == 1) tally_.AddExtra();
  }
  record->dwWidth = geometry.width;
  record->dwHeight = geometry.height;
  record->dwStride = geometry.stride;
  record->dwMediaFormat = geometry.format;
  record->dwCmd = command;
  Stamp stamp;
  if (command == CMD_PROCESS) {
    source_(sent_.data(), geometry, index);
    stamp = Stamp{GeometryNumber(geometry), sequence_};
    sequence_ = sequence_ == kLargestSequence ? 0 : sequence_ + 1;
    if (settings_.stamped) WriteStamp(sent_.data(), geometry, stamp);
    std::memcpy(record->frameData, sent_.data(), bytes);
  }
  const uint64_t begin = clock_.NowMicroseconds();
  if (command == CMD_PROCESS) sentFrames_.Add(stamp.sequence, begin);
  peer_.SignalStart();
  if (!peer_.WaitForCompletion(settings_.answerTimeoutMs)) {
    // A request sent just as the service stops may go unanswered; any other is missing.
    if (ServerStatus(record) == 1) {
      tally_.AddMissing();
      lines_("dmft-sim: no answer within " + std::to_string(settings_.answerTimeoutMs) + " ms");
    }
    return false;
  }
  tally_.AddRoundTrip(static_cast<double>(clock_.NowMicroseconds() - begin));
  if (command != CMD_PROCESS) {
    tally_.AddCommandAnswered();
    return true;
  }
  std::memcpy(answer_.data(), record->frameData, bytes);
  Verdict verdict = settings_.stamped
                        ? Judge(answer_.data(), sent_.data(), geometry, stamp, connectionFirst_)
                        : JudgeUnstamped(answer_.data(), sent_.data(), geometry, stamp);
  if (settings_.stamped && verdict.kind == AnswerKind::Processed &&
      !sentFrames_.Recent(verdict.stamp.sequence, clock_.NowMicroseconds())) {
    verdict.kind = AnswerKind::Stale;
  }
  tally_.AddAnswer(verdict);
  if (pairs_) pairs_(index, geometry, sent_.data(), answer_.data(), verdict);
  return true;
}

bool Session::Run() {
  if (settings_.phases.empty()) return true;
  phase_ = &settings_.phases.front();
  if (!Follow()) return false;
  uint64_t index = 0;
  for (const Phase& phase : settings_.phases) {
    phase_ = &phase;
    if (phase.setupFirst) {
      if (!Follow()) return false;
      Request(CMD_SETUP, phase.geometry, index);
    }
    const uint64_t interval = static_cast<uint64_t>(1e6 / phase.framesPerSecond);
    uint64_t next = clock_.NowMicroseconds();
    for (uint64_t n = 0; n < phase.frames; ++n, ++index) {
      const uint64_t now = clock_.NowMicroseconds();
      if (now < next) clock_.SleepMs(static_cast<uint32_t>((next - now) / 1000));
      next += interval;
      if (settings_.stop != nullptr && settings_.stop->load()) return true;
      if (!Follow()) return false;
      Request(CMD_PROCESS, phase.geometry, index);
      if (settings_.progressEveryFrames != 0 && (index + 1) % settings_.progressEveryFrames == 0) {
        lines_("dmft-sim: " + tally_.Summary());
      }
    }
  }
  return true;
}

}  // namespace dmft_sim
