// The stand-in's effects on one core: a 1280x720 NV12 frame of the camera scene with the
// background blur and face beauty the service asks for (blur level 2, strength 30; face
// beauty level 1, values 60 ...), beside a plain copy of the same frame measured in the
// same run. The counter of_30fps_interval is the share of a frame interval at 30 frames a
// second that one frame takes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "camera_scene.h"
#include "effect_pipeline.h"

namespace koexp_standin {
namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr size_t kBytes = size_t{kWidth} * kHeight * 3 / 2;
constexpr double kFrameInterval = 1.0 / 30;

EffectSettings BlurAndBeauty() {
  SegmentationSettings segmentation;
  segmentation.enable = true;
  segmentation.mode = 1;
  segmentation.effect = kKoExpSegmentationBlur;
  segmentation.blurStrength = 30;
  FaceBeautySettings beauty;
  const int32_t level[] = {60, 40, 40, 80, 30, 10, 40, 10};
  beauty.values[0] = 3;
  for (size_t i = 0; i < 8; ++i) beauty.values[i + 2] = level[i];
  for (size_t i = 11; i <= 15; ++i) beauty.values[i] = 20;
  EffectSettings settings;
  settings.segmentation = segmentation;
  settings.faceBeauty = beauty;
  return settings;
}

void BM_BlurAndBeauty720p(benchmark::State& state) {
  std::vector<uint8_t> input(kBytes), output(kBytes);
  camera_scene::Draw({input.data(), camera_scene::PixelFormat::Nv12, kWidth, kHeight, kWidth}, 20);
  const FramePair frame{{input.data(), kKoExpFormatNv12, kWidth, kHeight, kWidth},
                        {output.data(), kKoExpFormatNv12, kWidth, kHeight, kWidth}};
  const EffectSettings settings = BlurAndBeauty();
  EffectPipeline pipeline;
  pipeline.Run(frame, settings);  // the working planes are made once, as for a stream
  std::chrono::duration<double> spent{0};
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    pipeline.Run(frame, settings);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
    spent += std::chrono::steady_clock::now() - begin;
  }
  state.counters["of_30fps_interval"] =
      spent.count() / static_cast<double>(state.iterations()) / kFrameInterval;
}
BENCHMARK(BM_BlurAndBeauty720p)->Unit(benchmark::kMillisecond);

void BM_BlurAndBeauty720p_Reference(benchmark::State& state) {
  std::vector<uint8_t> input(kBytes, 7), output(kBytes);
  for (auto _ : state) {
    std::memcpy(output.data(), input.data(), kBytes);
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BlurAndBeauty720p_Reference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace koexp_standin

BENCHMARK_MAIN();
