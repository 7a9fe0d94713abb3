#include "hostile_run.h"

#include <atomic>
#include <cstring>

#include "channel/dmft_channel.h"

namespace dmft_hostile {

namespace {

// The service writes this field while Connect polls it, so the load is atomic.
uint32_t ServerStatus(DMFTSharedData* record) {
  return std::atomic_ref<uint32_t>(record->dwServerStatus).load();
}

constexpr dmft_sim::Geometry kWellFormed{640, 480, 640, DMFT_FORMAT_NV12};

}  // namespace

// The tests compare this wording, in one case the whole line, so a change here needs the same
// change there.
std::string GroupReport::Line() const {
  return name + ": " + std::to_string(requests) + " requests, " + std::to_string(unanswered) +
         " unanswered, " + std::to_string(wroteOutside) + " wrote outside the frame, " +
         std::to_string(wrongAnswers) + " torn or foreign; the next well-formed stream " +
         (served ? "served" : "was NOT served");
}

// The text is both the --die argument and what the dying process compares it with, so the two
// sides agree only while both take it from here.
const char* DeathName(Death death) {
  switch (death) {
    case Death::BeforeStart:
      return "before-start";
    case Death::AfterStart:
      return "after-start";
    case Death::WhileWaiting:
      return "while-waiting";
  }
  return "";
}

// `peer` and `clock` are kept by reference and must outlive the run; one object may be both. The
// pattern counts 1 to 251 and starts again, so index 250 holds 251 and index 251 holds 1.
HostileRun::HostileRun(dmft_sim::ChannelPeer& peer, dmft_sim::PeerClock& clock,
                       uint32_t answerTimeoutMs, dmft_sim::LineSink lines)
    : peer_(peer),
      clock_(clock),
      answerTimeoutMs_(answerTimeoutMs),
      lines_(std::move(lines)),
      pattern_(DMFT_MAX_FRAME_BYTES),
      sent_(DMFT_MAX_FRAME_BYTES) {
  // No zero bytes, so no frame counts as empty.
  for (size_t i = 0; i < pattern_.size(); ++i) pattern_[i] = static_cast<uint8_t>(i % 251 + 1);
}

// Tries at least once, even with `waitMs` 0, as the deadline is checked only after a failed
// attempt. The product is 64-bit because 5,000,000 ms is already more microseconds than 32 bits
// hold.
bool HostileRun::Connect(uint32_t waitMs) {
  const uint64_t deadline = clock_.NowMicroseconds() + uint64_t{waitMs} * 1000;
  // The record is read only once Open has succeeded. A channel whose service is not ready is
  // closed and opened afresh on the next turn.
  while (!(peer_.Open() && ServerStatus(peer_.Record()) == 1)) {
    peer_.Close();
    if (clock_.NowMicroseconds() >= deadline) return false;
    clock_.SleepMs(200);
  }
  // A completion left from before this connection would pass for the answer to the first request.
  peer_.TakePendingCompletion();
  return true;
}

void HostileRun::SendRaw(uint32_t command, const Header& header,
                         const std::vector<uint8_t>& content, uint64_t writable,
                         GroupReport& report) {
  DMFTSharedData* record = peer_.Record();
  // The whole content is written for every request, even a tiny or refused one, so that each byte
  // beyond `writable` has a known value to compare with.
  std::memcpy(record->frameData, content.data(), content.size());
  record->dwWidth = header.width;
  record->dwHeight = header.height;
  record->dwStride = header.stride;
  record->dwMediaFormat = header.format;
  record->dwCmd = command;
  ++report.requests;
  // Drops a late answer to an earlier request that timed out. This has to come before the start
  // signal, or it could swallow the answer to this request.
  peer_.TakePendingCompletion();
  peer_.SignalStart();
  if (!peer_.WaitForCompletion(answerTimeoutMs_)) {
    ++report.unanswered;
    lines_("dmft-hostile: no answer to " + std::to_string(header.width) + "x" +
           std::to_string(header.height) + " stride " + std::to_string(header.stride) + " format " +
           std::to_string(header.format) + " command " + std::to_string(command));
    // Without a completion the service may still be at work on the record, so its bytes are not
    // compared.
    return;
  }
  const bool headerKept = record->dwWidth == header.width && record->dwHeight == header.height &&
                          record->dwStride == header.stride &&
                          record->dwMediaFormat == header.format && record->dwCmd == command;
  // For 640x480 NV12 with stride 640, `writable` is 460800 and the comparison starts at that byte;
  // with 0 it covers the whole content. `writable` must not exceed the content's size, or the
  // length would wrap.
  const bool tailKept = std::memcmp(record->frameData + writable, content.data() + writable,
                                    content.size() - writable) == 0;
  if (!headerKept || !tailKept) {
    ++report.wroteOutside;
    lines_("dmft-hostile: the answer to " + std::to_string(header.width) + "x" +
           std::to_string(header.height) + " stride " + std::to_string(header.stride) + " format " +
           std::to_string(header.format) + " changed " +
           (!headerKept     ? "the header"
            : writable == 0 ? "the refused frame"
                            : "bytes beyond the frame"));
  }
}

// With 0 writable bytes, any change to the frame area counts as a write outside.
void HostileRun::SendCommand(uint32_t command, const dmft_sim::Geometry& g, GroupReport& report) {
  SendRaw(command, g, pattern_, 0, report);
}

void HostileRun::SendFrame(const dmft_sim::Geometry& geometry, GroupReport& report) {
  const uint64_t bytes = dmft_sim::FrameBytes(geometry);
  // The pattern with this frame's stamp; beyond the frame the pattern as always.
  std::memcpy(sent_.data(), pattern_.data(), bytes);
  // Each frame takes a new number, so an answer made from an earlier frame can be told from this
  // one.
  const dmft_sim::Stamp stamp{dmft_sim::GeometryNumber(geometry), sequence_++};
  dmft_sim::WriteStamp(sent_.data(), geometry, stamp);
  SendRaw(CMD_PROCESS, geometry, sent_, bytes, report);
  // Counting from 0, an earlier number with the same geometry is accepted as a processed frame:
  // request 1000005 may be answered with 1000004, but 1000006 is foreign. After a time-out, a
  // record the service left alone equals the input and adds no second failure.
  const dmft_sim::Verdict verdict =
      dmft_sim::Judge(peer_.Record()->frameData, sent_.data(), geometry, stamp, 0);
  if (verdict.kind == dmft_sim::AnswerKind::Torn || verdict.kind == dmft_sim::AnswerKind::Foreign) {
    ++report.wrongAnswers;
    lines_("dmft-hostile: a torn or foreign answer to a " + std::to_string(geometry.width) + "x" +
           std::to_string(geometry.height) + " frame");
  }
}

bool HostileRun::Serve() {
  dmft_sim::SessionSettings settings;
  settings.phases = {{kWellFormed, 4, 1000, false}};
  settings.answerTimeoutMs = answerTimeoutMs_;
  settings.serviceWaitMs = 10000;
  std::vector<std::string> lines;
  dmft_sim::Session session(
      peer_, clock_, settings,
      [this](uint8_t* frame, const dmft_sim::Geometry& g, uint64_t) {
        std::memcpy(frame, pattern_.data(), dmft_sim::FrameBytes(g));
      },
      [&lines](const std::string& line) { lines.push_back(line); });
  const bool ran = session.Run();
  // The six are CMD_INIT, CMD_SETUP and the four frames of the phase. Without this count, a
  // session that sent fewer requests and had no failures would pass.
  const bool served = ran && session.Tally().Failures() == 0 && session.Tally().Requests() == 6;
  if (!served) {
    // The session's lines are passed on only after a failure, so a good run stays silent.
    for (const std::string& line : lines) lines_(line);
    lines_("dmft-hostile: " + session.Tally().Summary());
  }
  return served;
}

GroupReport HostileRun::Headers(const std::vector<Header>& headers) {
  GroupReport report{"headers"};
  for (const Header& header : headers) {
    // The answers are only checked for writes outside the allowance; the pattern carries no stamp,
    // so nothing is judged here.
    SendRaw(CMD_PROCESS, header, pattern_, WritableBytes(header), report);
  }
  report.served = Serve();
  return report;
}

GroupReport HostileRun::CommandsOutOfOrder() {
  // If the connection fails, the report goes back with `served` still false, which counts as one
  // failure.
  GroupReport report{"commands out of order"};
  // A frame on a new connection before any CMD_INIT or CMD_SETUP.
  if (!Connect(10000)) return report;
  SendFrame(kWellFormed, report);
  for (int i = 0; i < 5; ++i) SendCommand(CMD_SETUP, kWellFormed, report);
  // A change of geometry with every frame, and CMD_INIT in the middle of the stream.
  const dmft_sim::Geometry geometries[] = {kWellFormed,
                                           {320, 240, 640, DMFT_FORMAT_YUY2},
                                           {1280, 720, 1344, DMFT_FORMAT_NV12},
                                           {1920, 1080, 1920, DMFT_FORMAT_NV12}};
  for (int i = 0; i < 40; ++i) {
    // Each geometry comes up ten times and never twice in a row. The CMD_INIT after frame 20 is
    // followed by a 320x240 YUY2 frame with no CMD_SETUP between them.
    SendFrame(geometries[i % 4], report);
    if (i == 20) SendCommand(CMD_INIT, geometries[i % 4], report);
  }
  // CMD_SETUP for one geometry, then frames of another.
  SendCommand(CMD_SETUP, geometries[2], report);
  // The setup named 1280x720 NV12, while these frames are 320x240 YUY2.
  for (int i = 0; i < 10; ++i) SendFrame(geometries[1], report);
  report.served = Serve();
  return report;
}

GroupReport HostileRun::UnknownCommands(uint32_t repeats) {
  GroupReport report{"unknown commands"};
  for (const uint32_t command : {3u, 4u, 7u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    for (uint32_t i = 0; i < repeats; ++i) {
      SendCommand(command, kWellFormed, report);
    }
  }
  report.served = Serve();
  return report;
}

GroupReport HostileRun::PaddedYuy2(uint32_t rounds) {
  GroupReport report{"padded YUY2"};
  // The larger frame leaves its bytes in the buffers beyond the padded frames' packed ones.
  const dmft_sim::Geometry larger{640, 480, 1280, DMFT_FORMAT_YUY2};
  const dmft_sim::Geometry padded[] = {{320, 240, 1280, DMFT_FORMAT_YUY2},
                                       {320, 240, 4096, DMFT_FORMAT_YUY2}};
  for (uint32_t round = 0; round < rounds; ++round) {
    SendFrame(larger, report);
    for (int i = 0; i < 3; ++i) SendFrame(padded[round % 2], report);
  }
  report.served = Serve();
  return report;
}

GroupReport HostileRun::DyingPeers(const DyingPeer& die) {
  GroupReport report{"dying peers"};
  // Starts true, unlike in the other groups, because Serve runs after each death and a single
  // failure must stick.
  report.served = true;
  for (const Death death : kDeaths) {
    ++report.requests;
    // A peer that could not be run proves nothing, so it fails the group, but the remaining deaths
    // are still tried.
    if (!die(death)) {
      lines_(std::string("dmft-hostile: the dying peer ") + DeathName(death) + " did not run");
      report.served = false;
      continue;
    }
    // The dead peer's request is answered into the void; a new DMFT finds the service
    // once that answer is out.
    if (death != Death::BeforeStart) peer_.WaitForCompletion(answerTimeoutMs_);
    // The wait before this may run out without harm, since the dying peer may have taken the
    // completion itself; only the new stream decides.
    if (!Serve()) {
      lines_(std::string("dmft-hostile: not served after a peer died ") + DeathName(death));
      report.served = false;
    }
  }
  return report;
}

}  // namespace dmft_hostile
