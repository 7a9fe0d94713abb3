// A hostile DMFT's run against the service, over the channel's named objects: groups of
// requests no camera pipeline should send (extreme headers, commands out of order,
// unknown commands, peers that die in the middle of a request), each followed by a
// well-formed stream that must be served as usual.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostile_requests.h"
#include "session.h"

namespace dmft_hostile {

struct GroupReport {
  std::string name;
  uint64_t requests = 0;
  uint64_t unanswered = 0;    // no completion within the time-out
  uint64_t wroteOutside = 0;  // answers that changed the header or bytes beyond the frame
  uint64_t wrongAnswers = 0;  // torn or foreign answers to well-formed frames
  bool served = false;        // the well-formed stream after the group was served
  uint64_t Failures() const { return unanswered + wroteOutside + wrongAnswers + (served ? 0 : 1); }
  // "NAME: R requests, U unanswered, W wrote outside the frame, X torn or foreign; the
  // next well-formed stream served" (or "was NOT served")
  std::string Line() const;
};

// How a DMFT in another process ends in the middle of a request.
enum class Death {
  BeforeStart,   // header and half a frame written, no start signal
  AfterStart,    // the start signalled, gone at once
  WhileWaiting,  // gone while waiting for the completion
};
inline constexpr Death kDeaths[] = {Death::BeforeStart, Death::AfterStart, Death::WhileWaiting};
const char* DeathName(Death death);

// Runs a DMFT that dies so; false when it could not be run.
using DyingPeer = std::function<bool(Death)>;

class HostileRun {
 public:
  HostileRun(dmft_sim::ChannelPeer& peer, dmft_sim::PeerClock& clock, uint32_t answerTimeoutMs,
             dmft_sim::LineSink lines);

  // Waits up to `waitMs` for a ready service; false when none came.
  bool Connect(uint32_t waitMs);

  GroupReport Headers(const std::vector<Header>& headers);
  GroupReport CommandsOutOfOrder();
  GroupReport UnknownCommands(uint32_t repeats);
  // YUY2 frames whose header gives a stride wider than their packed rows, after larger
  // frames: every answer must be a whole frame of its own geometry.
  GroupReport PaddedYuy2(uint32_t rounds);
  GroupReport DyingPeers(const DyingPeer& die);

 private:
  // One request of `command` with `header` over a record filled with `content`; the
  // service may change its first `writable` bytes only. Counts what went wrong.
  void SendRaw(uint32_t command, const Header& header, const std::vector<uint8_t>& content,
               uint64_t writable, GroupReport& report);
  // One stamped frame of a well-formed geometry, judged.
  void SendFrame(const dmft_sim::Geometry& geometry, GroupReport& report);
  void SendCommand(uint32_t command, const dmft_sim::Geometry& geometry, GroupReport& report);
  // A short well-formed stream (CMD_INIT, CMD_SETUP, frames) on a new connection.
  bool Serve();

  dmft_sim::ChannelPeer& peer_;
  dmft_sim::PeerClock& clock_;
  uint32_t answerTimeoutMs_;
  dmft_sim::LineSink lines_;
  std::vector<uint8_t> pattern_;
  std::vector<uint8_t> sent_;
  // Above any that a well-formed stream reaches: a frame sent without CMD_INIT may be
  // answered with a result of the stream before, which is whole and of its geometry.
  uint32_t sequence_ = 1000000;
};

}  // namespace dmft_hostile
