// The frame transform for any request header that the frame-size guard lets through, one to
// three frames in a row through one transformer and a fake SDK whose answers each frame
// chooses (refusals, failed, slow and endless syncs). Input and result buffers are of
// exactly the frame's size, so any read or write past them is caught. The result buffer is
// filled first with bytes that differ from both the input and the expected picture, and
// every answer must be either the request's own input (passed through) or the whole
// expected picture (processed): an unwritten, stale or foreign byte shows. A frame without
// a picture that every step writes whole must never reach the SDK.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "channel/frame_size.h"
#include "diagnostics/log_message.h"
#include "engine/bringup/sdk_objects.h"
#include "engine/sdk/testing/fake_sdk.h"
#include "engine/testing/recording_frame_dumps.h"
#include "engine/transform/frame_transform.h"
#include "engine/transform/fuzz/answer_check.h"
#include "engine/transform/fuzz/expected_picture.h"

namespace {

using engine::fuzzing::Request;
using Bytes = std::vector<uint8_t>;

constexpr size_t kHeaderBytes = 4 * sizeof(uint32_t) + 1;  // the header and the SDK's answers

std::atomic<uint64_t> nowMs{0};
// A millisecond per reading, so that an endless sync runs out after a few polls.
uint64_t TickingClock() { return nowMs.fetch_add(1); }

struct FrameBuffers {
  std::unique_ptr<uint8_t[]> input;
  std::unique_ptr<uint8_t[]> output;
};

// The SDK's answers for one frame, from one byte.
void ChooseAnswers(engine::testing::FakeSdk& sdk, uint8_t choice) {
  constexpr KoExpVimaStatus kProcessing[] = {0, kKoFrameRefused, kKoFrameRefusedAlt, -2};
  sdk.statuses["ProcessingFrame"] = kProcessing[choice & 3];
  sdk.statuses["PrepareProcessing"] = (choice & 16) != 0 ? -9 : 0;
  sdk.syncNeverEnds = (choice >> 2 & 3) == 3;
  switch (choice >> 2 & 3) {
    case 1:
      sdk.syncAnswers = {kKoSyncRunning, kKoSyncRunning, 0};
      break;
    case 2:
      sdk.syncAnswers = {-2};
      break;
    default:
      sdk.syncAnswers.clear();
  }
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  DiagnosticMode.store(2);  // the messages are formatted, then dropped
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + kHeaderBytes) return 0;
  const size_t frames = std::min<size_t>(1 + data[0] % 3, (size - 1) / kHeaderBytes);
  // The pictures repeat the rest of the input (or a few fixed bytes).
  Bytes fill(data + 1 + frames * kHeaderBytes, data + size);
  if (fill.empty()) fill = {0x10, 0x80, 0xEB, 0x3C};

  engine::testing::FakeSdk sdk;
  engine::SdkObjects objects;
  objects.pKoRenderer.store(&sdk);
  objects.hKoContext.store(engine::testing::FakeSdk::kContext);
  engine::testing::RecordingFrameDumps dumps;
  engine::TransformSettings settings;
  settings.clock = TickingClock;
  settings.syncLimitMs = 3;
  engine::FrameTransformer transformer(objects, dumps, settings);
  channel::FrameSizeRule rule(TickingClock);
  // A frame the SDK keeps may still be read and written by it after its transform: every
  // frame's buffers live until the end.
  std::vector<FrameBuffers> kept;

  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* record = data + 1 + f * kHeaderBytes;
    uint32_t header[4];  // dwWidth, dwHeight, dwStride, dwMediaFormat
    std::memcpy(header, record, sizeof header);
    const channel::FrameGeometry geometry{header[0], header[1], header[2], header[3]};
    uint32_t frameSize = 0;
    if (!rule.Apply(geometry, frameSize)) continue;
    const channel::FrameSizeCheck check = channel::CheckFrameSize(geometry);
    const auto bytes = static_cast<size_t>(check.frameBytes);

    FrameBuffers& buffers = kept.emplace_back(
        FrameBuffers{std::make_unique<uint8_t[]>(bytes), std::make_unique<uint8_t[]>(bytes)});
    for (size_t at = 0; at < bytes; at += fill.size()) {
      std::memcpy(buffers.input.get() + at, fill.data(), std::min(fill.size(), bytes - at));
    }
    std::rotate(fill.begin(), fill.begin() + 1, fill.end());  // the next frame differs
    const bool nv12 = header[3] == DMFT_FORMAT_NV12;
    const Request request{static_cast<int32_t>(header[0]),
                          static_cast<int32_t>(header[1]),
                          static_cast<int32_t>(header[2]),
                          nv12,
                          buffers.input.get(),
                          bytes};
    const std::optional<Bytes> expected = engine::fuzzing::ExpectedProcessedPicture(request);
    const Bytes sentinels = engine::fuzzing::Sentinels(request, expected);
    std::copy(sentinels.begin(), sentinels.end(), buffers.output.get());

    ChooseAnswers(sdk, record[sizeof header]);
    const auto submitted = std::count(sdk.calls.begin(), sdk.calls.end(), "ProcessingFrame");
    transformer.SdkInputImage.format = nv12 ? kKoImageNv12 : kKoImageYuy2;
    const engine::TransformFrame frame{request.width,
                                       request.height,
                                       request.stride,
                                       frameSize,
                                       transformer.SdkInputImage.format,
                                       buffers.input.get(),
                                       buffers.output.get()};
    const engine::TransformResult result =
        nv12 ? transformer.TransformResize(frame) : transformer.TransformNoResize(frame);
    // Only a frame with a whole picture is handed to the SDK.
    Check(expected.has_value() ||
          std::count(sdk.calls.begin(), sdk.calls.end(), "ProcessingFrame") == submitted);
    Check(engine::fuzzing::AnswerIsWhole(request, frameSize, result, expected, sentinels,
                                         buffers.output.get()));
  }
  // The SDK answers for a frame it kept before the buffers go.
  sdk.syncNeverEnds = false;
  sdk.syncAnswers.clear();
  sdk.SyncOperation(engine::testing::FakeSdk::kContext);
  return 0;
}
