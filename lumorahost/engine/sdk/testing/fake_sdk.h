// For tests: an SDK that lists the devices a test gives it, answers with the statuses a
// test sets, records every call in order, with a deep copy of every configuration it is
// given, and "processes" a frame by writing the bitwise complement of its input picture
// into the output picture; and its factory.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/sdk/effect_payloads.h"
#include "engine/sdk/koexpvima.h"
#include "engine/sdk/renderer_factory.h"
#include "os/last_error.h"

namespace engine::testing {

inline KoExpDeviceInfo Device(int32_t type, const std::string& name) {
  KoExpDeviceInfo info{};
  info.type = type;
  std::memcpy(info.name, name.data(), std::min(name.size(), sizeof info.name));
  return info;
}

// One SetConfig call as the SDK received it, copied while the call ran: what the caller's
// memory held then, whatever became of that memory afterwards.
struct RecordedConfig {
  KoExpVimaConfig header;        // as given; its payload address is the caller's
  std::vector<uint8_t> payload;  // the payloadSize bytes at that address
  // Segmentation: the background image record, when the payload points at one, and the
  // stride x height bytes of its pixels.
  std::optional<KoExpVimaImage> background;
  std::vector<uint8_t> backgroundPixels;
  // Face beauty: the parameter array, and the points that its landmarks entry points at.
  std::vector<KoFaceBeautyEntry> faceBeautyEntries;
  std::vector<KoLandmarkPoint> landmarks;

  template <typename Payload>
  Payload PayloadAs() const {
    Payload value{};
    std::memcpy(&value, payload.data(), std::min(sizeof value, payload.size()));
    return value;
  }
};

class FakeSdk final : public IKoExpVimaInterface, public RendererFactory {
 public:
  std::vector<KoExpDeviceInfo> devices{Device(0, "Fake iGPU")};
  bool endless = false;                             // the device list never ends
  bool createFails = false;                         // CreateRenderer gives null
  std::map<std::string, KoExpVimaStatus> statuses;  // per operation; 0 when absent
  std::vector<std::string> calls;
  KoExpDeviceInfo createdWith{};
  std::vector<KoExpVimaStatus> syncAnswers;  // answered in order, then 0
  bool syncNeverEnds = false;                // every sync answers 1
  // When given, a sync answers 1 until it says the frame is done (then as above).
  std::function<bool()> syncDone;
  KoExpVimaImage lastInput{};
  KoExpVimaImage lastOutput{};
  std::string lastCacheFolder;
  std::vector<RecordedConfig> configs;  // every SetConfig, in order
  // Runs inside SetConfig once the configuration is recorded, before the answer
  // (statuses["SetConfig"]) is given; it may throw, as no real SDK would.
  std::function<void(const KoExpVimaConfig&)> onSetConfig;
  // Runs inside ProcessingFrame, on the caller's thread, before the answer is given.
  std::function<void()> onProcessingFrame;
  // Runs inside CreateRenderer, on the caller's thread, before the answer is given: a
  // bring-up that takes its time.
  std::function<void()> onCreateRenderer;

  // RendererFactory
  IKoExpVimaInterface* CreateRenderer() override {
    calls.push_back("CreateRenderer");
    if (onCreateRenderer) onCreateRenderer();
    return createFails ? nullptr : this;
  }
  void DestroyRenderer(IKoExpVimaInterface* renderer) override {
    calls.push_back(renderer == this ? "DestroyRenderer" : "DestroyRenderer(foreign)");
  }

  // IKoExpVimaInterface
  KoExpVimaStatus EnumerateDevice(KoExpDeviceInfo* info, uint32_t index) override {
    calls.push_back("EnumerateDevice " + std::to_string(index));
    if (endless) {
      *info = Device(1, "Endless " + std::to_string(index));
      return 0;
    }
    if (index >= devices.size()) return kKoNoSuchDevice;
    *info = devices[index];
    return 0;
  }
  KoExpVimaStatus CreateDevice(const KoExpDeviceInfo* info, KoExpDevice* device) override {
    calls.push_back("CreateDevice");
    createdWith = *info;
    return Answer("CreateDevice", device, kDevice);
  }
  KoExpVimaStatus ReservedSlot2() override { return Unexpected("ReservedSlot2"); }
  KoExpVimaStatus ReservedSlot3() override { return Unexpected("ReservedSlot3"); }
  KoExpVimaStatus CreateContext(KoExpDevice device, KoExpContext* context) override {
    calls.push_back(device == kDevice ? "CreateContext" : "CreateContext(foreign)");
    return Answer("CreateContext", context, kContext);
  }
  KoExpVimaStatus ReservedSlot5() override { return Unexpected("ReservedSlot5"); }
  KoExpVimaStatus SetConfig(KoExpContext context, const KoExpVimaConfig* config) override {
    calls.push_back(context == kContext ? "SetConfig " + std::to_string(config->type)
                                        : "SetConfig(foreign)");
    configs.push_back(Record(*config));
    if (onSetConfig) onSetConfig(*config);
    return Status("SetConfig");
  }
  KoExpVimaStatus PrepareProcessing(KoExpContext context, const char* cacheFolder) override {
    calls.push_back(context == kContext ? "PrepareProcessing" : "PrepareProcessing(foreign)");
    lastCacheFolder = cacheFolder;
    return Status("PrepareProcessing");
  }
  KoExpVimaStatus ProcessingFrame(KoExpContext context, const KoExpVimaImage* input,
                                  const KoExpVimaImage* output) override {
    calls.push_back(context == kContext ? "ProcessingFrame" : "ProcessingFrame(foreign)");
    lastInput = *input;
    lastOutput = *output;
    pending = true;
    if (onProcessingFrame) onProcessingFrame();
    return Status("ProcessingFrame");
  }
  KoExpVimaStatus SyncOperation(KoExpContext context) override {
    calls.push_back(context == kContext ? "SyncOperation" : "SyncOperation(foreign)");
    if (syncNeverEnds && syncAnswers.empty()) return Failing(1);
    if (syncDone && !syncDone()) return Failing(1);
    KoExpVimaStatus status = 0;
    if (!syncAnswers.empty()) {
      status = syncAnswers.front();
      syncAnswers.erase(syncAnswers.begin());
    }
    if (status == 0 && pending) {
      Complement(lastInput, lastOutput);
      pending = false;
    }
    return Failing(status);
  }
  KoExpVimaStatus DestroyContext(KoExpContext context) override {
    calls.push_back(context == kContext ? "DestroyContext" : "DestroyContext(foreign)");
    return Status("DestroyContext");
  }
  KoExpVimaStatus DestroyDevice(KoExpDevice device) override {
    calls.push_back(device == kDevice ? "DestroyDevice" : "DestroyDevice(foreign)");
    return Status("DestroyDevice");
  }

  static constexpr int32_t kFailureError = 87;
  static inline const KoExpDevice kDevice = reinterpret_cast<KoExpDevice>(0x1000);
  static inline const KoExpContext kContext = reinterpret_cast<KoExpContext>(0x2000);

 private:
  // The output picture (NV12: both planes) becomes the complement of the input picture.
  static void Complement(const KoExpVimaImage& in, const KoExpVimaImage& out) {
    const int32_t rows = in.format == kKoImageNv12 ? in.height + in.height / 2 : in.height;
    const int32_t rowBytes = in.format == kKoImageNv12 ? in.width : in.width * 2;
    for (int32_t row = 0; row < rows; ++row) {
      for (int32_t i = 0; i < rowBytes; ++i) {
        out.data[row * out.stride + i] = static_cast<uint8_t>(~in.data[row * in.stride + i]);
      }
    }
  }

  bool pending = false;

  // A failing answer leaves kFailureError as the thread's last system error.
  static KoExpVimaStatus Failing(KoExpVimaStatus status) {
    if (status != 0) SetLastSystemError(kFailureError);
    return status;
  }
  static std::vector<uint8_t> Bytes(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    return data == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(first, first + size);
  }
  static RecordedConfig Record(const KoExpVimaConfig& header) {
    RecordedConfig record{header, Bytes(header.payload, header.payloadSize), {}, {}, {}, {}};
    if (header.type == kKoConfigSegmentation &&
        record.payload.size() == sizeof(KoSegmentationPayload)) {
      const auto payload = record.PayloadAs<KoSegmentationPayload>();
      if (payload.backgroundImage != nullptr) {
        record.background = *payload.backgroundImage;
        record.backgroundPixels =
            Bytes(record.background->data, static_cast<size_t>(record.background->stride) *
                                               static_cast<size_t>(record.background->height));
      }
    }
    if (header.type == kKoConfigFaceBeauty &&
        record.payload.size() == sizeof(KoFaceBeautyPayload)) {
      const auto payload = record.PayloadAs<KoFaceBeautyPayload>();
      const size_t count = payload.parametersSize / sizeof(KoFaceBeautyEntry);
      record.faceBeautyEntries.assign(payload.parameters, payload.parameters + count);
      for (const KoFaceBeautyEntry& entry : record.faceBeautyEntries) {
        if (entry.id != kKoFaceBeautyLandmarksId || entry.points == nullptr) continue;
        record.landmarks.assign(entry.points, entry.points + entry.value);
      }
    }
    return record;
  }
  KoExpVimaStatus Status(const std::string& operation) const {
    const auto it = statuses.find(operation);
    return Failing(it == statuses.end() ? 0 : it->second);
  }
  template <typename Handle>
  KoExpVimaStatus Answer(const std::string& operation, Handle* out, Handle value) {
    const KoExpVimaStatus status = Status(operation);
    if (status == 0) *out = value;
    return status;
  }
  KoExpVimaStatus Unexpected(const std::string& operation) {
    calls.push_back(operation + " (not expected here)");
    return -100;
  }
};

}  // namespace engine::testing
