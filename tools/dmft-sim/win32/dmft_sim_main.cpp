// dmft-sim.exe: the camera pipeline's side of the frame exchange, for tests and the demo.
// It sends CMD_INIT and CMD_SETUP, then frames of each phase (the moving camera scene, or
// frames of a raw file) at the phase's rate, judges every answer, follows the service across its
// stops and restarts, and prints a summary. Exit code: 0 when every request got one right answer,
// 1 when any answer was torn, foreign, missing, extra or stale, 2 for a bad command line (or a
// --raw file or --save folder that cannot be used), 3 when no service was ready. --help, -h
// and /? print the usage on standard output.
#include <windows.h>

#include <cstdio>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "picture.h"
#include "scene_frame.h"
#include "session.h"
#include "sim_options.h"
#include "unique_handle.h"
#include "win32/named_channel.h"
#include "win32/png_file.h"
#include "win32/system_error_text.h"
#include "win32/system_peer_clock.h"

namespace {

void PrintLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::wstring Widen(const std::string& text) {
  const int length = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wide.size() - 1);
  return wide;
}

// The frames of a raw file, one after the other and over again, for phases of the first
// phase's geometry; the camera scene for any other.
class FrameMaker {
 public:
  FrameMaker(std::vector<uint8_t> raw, const dmft_sim::Geometry& rawGeometry)
      : raw_(std::move(raw)), rawGeometry_(rawGeometry) {}

  void Draw(uint8_t* frame, const dmft_sim::Geometry& geometry, uint64_t index) const {
    const uint64_t bytes = dmft_sim::FrameBytes(geometry);
    if (!raw_.empty() && geometry == rawGeometry_) {
      const uint64_t frames = raw_.size() / bytes;
      std::copy_n(raw_.data() + (index % frames) * bytes, bytes, frame);
      return;
    }
    dmft_sim::DrawScene(frame, geometry, index);
  }

 private:
  std::vector<uint8_t> raw_;
  dmft_sim::Geometry rawGeometry_;
};

// Saves a processed answer beside the input it was made from once in every N frames, from
// frame N on (the first frames may still show what the service did before). The answer
// may be the result of any of the last few frames (a repeat while the next one is
// processed), so the inputs of those frames are kept, found by their stamp.
class PairSaver {
 public:
  PairSaver(std::string folder, uint64_t every) : folder_(std::move(folder)), every_(every) {}

  void Take(uint64_t index, const dmft_sim::Geometry& geometry, const uint8_t* input,
            const uint8_t* answer, const dmft_sim::Verdict& verdict) {
    const uint64_t bytes = dmft_sim::FrameBytes(geometry);
    if (verdict.kind == dmft_sim::AnswerKind::Processed && index >= every_ &&
        index / every_ != savedGroup_) {
      for (const Sent& sent : recent_) {
        if (sent.geometry == geometry && sent.sequence == verdict.stamp.sequence) {
          savedGroup_ = index / every_;
          char name[64];
          std::snprintf(name, sizeof name, "\\frame_%06llu_",
                        static_cast<unsigned long long>(index));
          Save(folder_ + name + "in.png", sent.frame.data(), geometry);
          Save(folder_ + name + "out.png", answer, geometry);
          break;
        }
      }
    }
    const auto stamp = dmft_sim::ReadStamp(input, geometry, false);
    if (!stamp) return;
    if (recent_.size() == kKeptInputs) recent_.pop_front();
    recent_.push_back(Sent{geometry, stamp->sequence, std::vector<uint8_t>(input, input + bytes)});
  }

 private:
  static constexpr size_t kKeptInputs = 8;
  struct Sent {
    dmft_sim::Geometry geometry;
    uint32_t sequence;
    std::vector<uint8_t> frame;
  };

  static void Save(const std::string& path, const uint8_t* frame,
                   const dmft_sim::Geometry& geometry) {
    const long result = dmft_sim::win32::SavePng(Widen(path), dmft_sim::ToBgra(frame, geometry),
                                                 geometry.width, geometry.height);
    if (result != 0) {
      PrintLine("dmft-sim: cannot save " + path + ": " +
                tool_text::win32::SystemHresult(static_cast<uint32_t>(result)));
    }
  }

  std::string folder_;
  uint64_t every_;
  uint64_t savedGroup_ = ~uint64_t{0};
  std::deque<Sent> recent_;
};

// The bytes of the file at `path`, or nothing with the system's error code in `error`.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, DWORD& error) {
  const win32_handles::UniqueFileHandle file(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                                           FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    error = ::GetLastError();
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 16];
  DWORD got = 0;
  while (true) {
    if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) {
      error = ::GetLastError();
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options =
      dmft_sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "dmft-sim: %s\n%s", error.c_str(), dmft_sim::kUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(dmft_sim::kUsage, stdout);
    return 0;
  }
  std::vector<uint8_t> raw;
  const dmft_sim::Geometry rawGeometry = options->session.phases.front().geometry;
  if (!options->rawFile.empty()) {
    DWORD readError = 0;
    std::optional<std::vector<uint8_t>> read = ReadWholeFile(options->rawFile, readError);
    if (!read) {
      std::fprintf(stderr, "dmft-sim: cannot read %s: %s\n", options->rawFile.c_str(),
                   tool_text::win32::SystemError(readError).c_str());
      return 2;
    }
    raw = std::move(*read);
    if (raw.size() < dmft_sim::FrameBytes(rawGeometry)) {
      std::fprintf(stderr, "dmft-sim: %s holds no whole %ux%u frame\n", options->rawFile.c_str(),
                   rawGeometry.width, rawGeometry.height);
      return 2;
    }
  }
  if (!options->saveFolder.empty() &&
      !::CreateDirectoryW(Widen(options->saveFolder).c_str(), nullptr)) {
    const DWORD folderError = ::GetLastError();
    if (folderError != ERROR_ALREADY_EXISTS) {
      std::fprintf(stderr, "dmft-sim: cannot create the folder %s: %s\n",
                   options->saveFolder.c_str(), tool_text::win32::SystemError(folderError).c_str());
      return 2;
    }
  }

  const FrameMaker maker(std::move(raw), rawGeometry);
  PairSaver saver(options->saveFolder, options->saveEvery);
  dmft_sim::win32::NamedChannel channel;
  dmft_sim::PairSink pairs;
  // Pairs are found by their stamps: none without.
  if (!options->saveFolder.empty() && options->saveEvery != 0 && options->session.stamped) {
    pairs = [&saver](uint64_t index, const dmft_sim::Geometry& geometry, const uint8_t* input,
                     const uint8_t* answer, const dmft_sim::Verdict& verdict) {
      saver.Take(index, geometry, input, answer, verdict);
    };
  }
  dmft_sim::win32::SystemPeerClock clock;
  // Sequence numbers of its own: a result the service kept from an earlier run is foreign.
  dmft_sim::SessionSettings settings = options->session;
  settings.firstSequence = std::random_device{}();
  dmft_sim::Session session(
      channel, clock, settings,
      [&maker](uint8_t* frame, const dmft_sim::Geometry& geometry, uint64_t index) {
        maker.Draw(frame, geometry, index);
      },
      PrintLine, pairs);
  const bool ran = session.Run();
  PrintLine("dmft-sim: " + session.Tally().Summary() + "; restarts " +
            std::to_string(session.Tally().Restarts()));
  if (!ran) return 3;
  return session.Tally().Failures() == 0 ? 0 : 1;
}
