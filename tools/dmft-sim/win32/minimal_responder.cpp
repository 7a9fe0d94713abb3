// dmft-responder.exe: the floor of the frame exchange on this machine, for the benchmark.
// It creates the channel as the service does and answers every request with only what the
// service's worker does for a frame: the frame copied to an input buffer, the last result
// copied into the record, the completion set; the result is the frame before, rewritten
// after each answer by a thread of its own as the service's processing thread writes its
// results, so every answer copies from a buffer another core has just written. With --load
// a thread beside it runs the SDK stand-in's effects (background blur and face beauty) on a
// 1280x720 frame of the camera scene 30 times a second, as the service's processing thread
// would: the same load, so that what is measured against it is the exchange itself. It
// runs until its standard input ends. Exit code: 0 at the end of its input, 1 when the
// channel cannot be made, 2 for a bad command line; --help, -h and /? print the usage.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "camera_scene.h"
#include "channel/dmft_channel.h"
#include "command_words.h"
#include "effect_pipeline.h"
#include "effect_settings.h"
#include "unique_handle.h"
#include "win32/system_error_text.h"

namespace {

constexpr char kUsage[] =
    "usage: dmft-responder [--load]\n"
    "       dmft-responder --help | -h | /?\n"
    "Creates the frame channel as the service does and answers every request with the\n"
    "worker's copies only, until its standard input ends.\n"
    "  --load  run the SDK stand-in's blur and face beauty on a 1280x720 frame 30 times a\n"
    "          second beside it, as the service's processing thread would\n"
    "Options are taken in any letter case. Exit code: 0 at the end of the input, 1 when the\n"
    "channel cannot be made, 2 for a bad command line.\n";

std::atomic<bool> ending{false};

void EffectsLoad() {
  using namespace koexp_standin;
  constexpr int32_t kWidth = 1280, kHeight = 720;
  std::vector<uint8_t> input(kWidth * kHeight * 3 / 2), output(input.size());
  camera_scene::Draw({input.data(), camera_scene::PixelFormat::Nv12, kWidth, kHeight, kWidth}, 1);
  EffectSettings settings;
  settings.segmentation = SegmentationSettings{true, 1, 2, 30, 0, nullptr};
  FaceBeautySettings beauty;
  beauty.values.fill(60);
  beauty.values[0] = 3;
  settings.faceBeauty = beauty;
  EffectPipeline pipeline;
  const FramePair frame{{input.data(), kKoExpFormatNv12, kWidth, kHeight, kWidth},
                        {output.data(), kKoExpFormatNv12, kWidth, kHeight, kWidth}};
  while (!ending.load()) {
    const ULONGLONG start = ::GetTickCount64();
    pipeline.Run(frame, settings);
    const ULONGLONG took = ::GetTickCount64() - start;
    if (took < 33) ::Sleep(static_cast<DWORD>(33 - took));
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool load = false;
  for (int i = 1; i < argc; ++i) {
    if (tool_text::IsHelpSwitch(argv[i])) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    if (!tool_text::SameWord(argv[i], "--load")) {
      std::fprintf(stderr, "dmft-responder: unknown option %s\n%s", argv[i], kUsage);
      return 2;
    }
    load = true;
  }
  const win32_handles::UniqueKernelHandle mapping(
      ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                           DMFT_SHARED_MEMORY_BYTES, DMFT_SHARED_MEMORY_NAME));
  const win32_handles::UniqueKernelHandle start(
      ::CreateEventA(nullptr, FALSE, FALSE, DMFT_EVENT_START_PROCESS));
  const win32_handles::UniqueKernelHandle complete(
      ::CreateEventA(nullptr, FALSE, FALSE, DMFT_EVENT_COMPLETE_PROCESS));
  const win32_handles::UniqueMappedView view(
      mapping ? ::MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr);
  auto* record = static_cast<DMFTSharedData*>(view.get());
  if (!view || !start || !complete) {
    std::fprintf(stderr, "dmft-responder: cannot create the channel: %s\n",
                 tool_text::win32::SystemError(::GetLastError()).c_str());
    return 1;
  }
  std::vector<uint8_t> inputBuffer(DMFT_MAX_FRAME_BYTES), result(DMFT_MAX_FRAME_BYTES);
  const win32_handles::UniqueKernelHandle writeResult(
      ::CreateEventA(nullptr, FALSE, FALSE, nullptr));
  const win32_handles::UniqueKernelHandle resultWritten(
      ::CreateEventA(nullptr, FALSE, TRUE, nullptr));
  if (!writeResult || !resultWritten) {
    std::fprintf(stderr, "dmft-responder: cannot create its events: %s\n",
                 tool_text::win32::SystemError(::GetLastError()).c_str());
    return 1;
  }
  std::atomic<uint32_t> resultSize{0};
  std::thread loader;
  if (load) loader = std::thread(EffectsLoad);
  std::thread resultWriter([&] {
    while (::WaitForSingleObject(writeResult.get(), INFINITE) == WAIT_OBJECT_0 && !ending.load()) {
      std::memcpy(result.data(), inputBuffer.data(), resultSize.load());
      ::SetEvent(resultWritten.get());
    }
  });
  std::thread input([] {
    char buffer[64];
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
    }
    ending.store(true);
  });
  std::atomic_ref<uint32_t>(record->dwServerStatus).store(1);
  std::printf("dmft-responder: ready\n");
  std::fflush(stdout);
  uint32_t lastSize = 0;
  while (!ending.load()) {
    if (::WaitForSingleObject(start.get(), 100) != WAIT_OBJECT_0) continue;
    if (record->dwCmd == CMD_PROCESS) {
      const uint32_t size = record->dwMediaFormat == DMFT_FORMAT_YUY2
                                ? record->dwWidth * record->dwHeight * 2
                                : record->dwHeight * record->dwStride * 3 / 2;
      if (size <= DMFT_MAX_FRAME_BYTES) {
        // The result thread has finished the last one by now: a frame at a camera's pace
        // leaves it a frame interval for a copy.
        ::WaitForSingleObject(resultWritten.get(), INFINITE);
        std::memcpy(inputBuffer.data(), record->frameData, size);
        if (size == lastSize) std::memcpy(record->frameData, result.data(), size);
        ::SetEvent(complete.get());
        // The next answer: this frame, written by the result thread after the DMFT has
        // its answer.
        resultSize.store(size);
        ::SetEvent(writeResult.get());
        lastSize = size;
        continue;
      }
    }
    ::SetEvent(complete.get());
  }
  std::atomic_ref<uint32_t>(record->dwServerStatus).store(0);
  ::SetEvent(writeResult.get());
  resultWriter.join();
  if (loader.joinable()) loader.join();
  input.detach();
  return 0;
}
