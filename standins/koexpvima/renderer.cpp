// The renderer's operations. Order inside each: count the call (and record what it was
// given), see a GPU reset, answer an injected status, then the work.
#include "renderer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <utility>

#include "config_reader.h"
#include "device_list.h"
#include "fault_names.h"
#include "image_record.h"
#include "status_codes.h"

namespace koexp_standin {
namespace {

// A handle is a serial number never handed out twice in a process, so a destroyed handle,
// a handle of another renderer or one of the other kind is never live.
uintptr_t NewHandle() {
  // Renderers share this counter but not a mutex, so it has to be atomic. It is incremented before
  // it is returned: the first handle is 1, and a null handle is never live.
  static std::atomic<uintptr_t> serial{0};
  return ++serial;
}

constexpr size_t kMaxPath = 260;

// Non-empty and NUL-terminated within kMaxPath characters; read no further.
std::optional<std::string_view> PathOf(const char* path) {
  if (path == nullptr) return std::nullopt;
  size_t length = 0;
  while (length < kMaxPath && path[length] != '\0') ++length;
  // Reaching kMaxPath means that no terminator was found in range, so the longest path accepted
  // has 259 characters.
  if (length == 0 || length == kMaxPath) return std::nullopt;
  // The view borrows the caller's characters and is good only as long as they are.
  return std::string_view(path, length);
}

// No exception leaves an operation: the stand-in failing in itself answers
// kInternalFailure.
template <class Body>
int32_t Guarded(Body body) noexcept {
  try {
    // A lock taken inside the body is released while the exception unwinds, before the status is
    // returned.
    return body();
  } catch (...) {
    return kInternalFailure;
  }
}

}  // namespace

int32_t Renderer::Injected(std::string_view operation) {
  calls_.Count(operation);
  KillOnReset();
  return static_cast<int32_t>(faults_.Value(operation));
}

// A reset is an increase of the count since the last call; a lower count (the faults
// deleted) kills nothing. The count is read under the lock, so two calls never judge one
// reset apart. The killed contexts' workers are joined under the lock too: a call on
// another thread that finds a killed handle returns only once no killed worker can write
// a frame any more.
void Renderer::KillOnReset() {
  std::lock_guard lock(mutex_);
  const uint32_t resets = faults_.Value(names::kGpuResets);
  const bool reset = resets > seenResets_;
  seenResets_ = resets;
  if (!reset) return;
  devices_.clear();
  contexts_.clear();
}

int32_t Renderer::Reserved(std::string_view operation) {
  return Guarded([&] {
    const int32_t injected = Injected(operation);
    return injected != kSuccess ? injected : kNotSupported;
  });
}

// The handle is looked up as a number and never dereferenced, so a stale or made-up one gives
// null. The pointer returned must not be used after mutex_ is released, since DestroyContext may
// then remove the context.
Renderer::Context* Renderer::Find(KoExpContext handle) {
  const auto found = contexts_.find(reinterpret_cast<uintptr_t>(handle));
  return found == contexts_.end() ? nullptr : found->second.get();
}

int32_t Renderer::EnumerateDevice(KoExpDeviceInfo* info, uint32_t index) {
  return Guarded([&] {
    // Recorded ahead of the injected status, so the log has the index of a failing call too.
    calls_.SetValue(names::kEnumerateIndex, index);
    if (const int32_t injected = Injected("EnumerateDevice"); injected != kSuccess) {
      return injected;
    }
    if (info == nullptr) return kInvalidArgument;
    // The list is read from the faults on each call, so an index counts in the list as it is now,
    // not as it was at an earlier call.
    const std::optional<ListedDevice> device = DeviceList::Read(faults_).At(index);
    if (!device) return kNoSuchDevice;
    *info = DeviceRecord(*device);
    return kSuccess;
  });
}

int32_t Renderer::CreateDevice(const KoExpDeviceInfo* info, KoExpDevice* device) {
  return Guarded([&] {
    if (const int32_t injected = Injected("CreateDevice"); injected != kSuccess) return injected;
    if (info == nullptr || device == nullptr) return kInvalidArgument;
    const KoExpDeviceInfo record = *info;
    // A record obtained from an earlier enumeration is refused once the current list no longer has
    // it.
    if (!DeviceList::Read(faults_).Lists(record)) return kNoSuchDevice;
    const uintptr_t handle = NewHandle();
    std::lock_guard lock(mutex_);
    // Registered before it is handed out: if the insertion throws, the caller's variable is left
    // untouched.
    devices_.insert(handle);
    *device = reinterpret_cast<KoExpDevice>(handle);
    return kSuccess;
  });
}

int32_t Renderer::ReservedSlot2() { return Reserved("ReservedSlot2"); }

int32_t Renderer::ReservedSlot3() { return Reserved("ReservedSlot3"); }

int32_t Renderer::CreateContext(KoExpDevice device, KoExpContext* context) {
  return Guarded([&] {
    if (const int32_t injected = Injected("CreateContext"); injected != kSuccess) return injected;
    std::lock_guard lock(mutex_);
    const auto owner = reinterpret_cast<uintptr_t>(device);
    // The device is checked before the output pointer, so a dead device with a null pointer
    // answers kInvalidHandle.
    if (devices_.count(owner) == 0) return kInvalidHandle;
    if (context == nullptr) return kInvalidArgument;
    const uintptr_t handle = NewHandle();
    // The context stores its device's handle, which is what DestroyDevice searches for.
    contexts_.emplace(handle, std::make_unique<Context>(owner));
    *context = reinterpret_cast<KoExpContext>(handle);
    return kSuccess;
  });
}

int32_t Renderer::ReservedSlot5() { return Reserved("ReservedSlot5"); }

int32_t Renderer::SetConfig(KoExpContext handle, const KoExpVimaConfig* config) {
  return Guarded([&] {
    std::optional<KoExpVimaConfig> header;
    if (config != nullptr) header = *config;
    // A missing configuration is logged as type 0; it is refused only after the injected status
    // and the handle have been dealt with.
    calls_.SetValue(names::kConfigType, header ? header->type : 0);
    if (const int32_t injected = Injected("SetConfig"); injected != kSuccess) return injected;
    std::lock_guard lock(mutex_);
    Context* context = Find(handle);
    if (context == nullptr) return kInvalidHandle;
    std::optional<EffectUpdate> update;
    if (header) update = ReadConfig(*header);
    // A null configuration and one that ReadConfig turns down both end here, with the context's
    // settings unchanged.
    if (!update) {
      calls_.Count(names::kConfigRefused);
      return kInvalidArgument;
    }
    // The current settings are copied, changed and then swapped in, because a submitted frame may
    // still share the old object. If a step throws before the swap, the context keeps what it had.
    auto settings = std::make_shared<EffectSettings>(*context->settings);
    settings->Apply(std::move(*update));
    context->settings = std::move(settings);
    return kSuccess;
  });
}

int32_t Renderer::PrepareProcessing(KoExpContext handle, const char* cacheFolder) {
  return Guarded([&] {
    if (const int32_t injected = Injected("PrepareProcessing"); injected != kSuccess) {
      return injected;
    }
    std::lock_guard lock(mutex_);
    Context* context = Find(handle);
    if (context == nullptr) return kInvalidHandle;
    const std::optional<std::string_view> folder = PathOf(cacheFolder);
    if (!folder) return kInvalidArgument;
    // No operation clears this flag, so one successful call lasts for the life of the context.
    context->prepared = true;
    calls_.SetText(names::kCacheFolder, *folder);
    return kSuccess;
  });
}

int32_t Renderer::ProcessingFrame(KoExpContext handle, const KoExpVimaImage* input,
                                  const KoExpVimaImage* output) {
  return Guarded([&] {
    if (const int32_t injected = Injected("ProcessingFrame"); injected != kSuccess) {
      return injected;
    }
    std::lock_guard lock(mutex_);
    Context* context = Find(handle);
    if (context == nullptr) return kInvalidHandle;
    if (input == nullptr || output == nullptr) return kInvalidArgument;
    const std::optional<FramePair> frame = ReadFramePair(*input, *output);
    if (!frame) return kInvalidArgument;
    // Checked after the images, so an unprepared context given bad images answers
    // kInvalidArgument.
    if (!context->prepared) return kNotPrepared;
    const std::chrono::milliseconds delay(faults_.Value(names::kFrameDelayMs));
    // A frame the worker does not take leaves the records below alone, so they describe the last
    // frame accepted.
    if (!context->worker.Submit(*frame, context->settings, delay)) return kBusy;
    calls_.Count(names::kFrameSubmitted);
    calls_.SetValue(names::kFrameFormat, static_cast<uint32_t>(frame->input.format));
    calls_.SetValue(names::kFrameWidth, static_cast<uint32_t>(frame->input.width));
    calls_.SetValue(names::kFrameHeight, static_cast<uint32_t>(frame->input.height));
    calls_.SetValue(names::kFrameEffects, context->settings->EnabledEffects());
    return kSuccess;
  });
}

int32_t Renderer::SyncOperation(KoExpContext handle) {
  return Guarded([&] {
    // Held back instead of being returned at once, because a failure must first reach the
    // context's worker.
    const int32_t injected = Injected("SyncOperation");
    std::lock_guard lock(mutex_);
    Context* context = Find(handle);
    if (injected != kSuccess) {
      // An injected failure ends the frame, so its output is never written after the
      // answer; an injected "still running" lets it run on.
      if (context != nullptr && injected != kStillRunning) context->worker.Drop();
      // The injected status wins over the handle check: it is answered even for an unknown
      // context.
      return injected;
    }
    if (context == nullptr) return kInvalidHandle;
    switch (context->worker.Poll()) {
      case FrameWorker::Progress::Nothing:
        return kNothingSubmitted;
      case FrameWorker::Progress::Running:
        return kStillRunning;
      case FrameWorker::Progress::Finished:
        calls_.Count(names::kSyncFinished);
        return kSuccess;
      case FrameWorker::Progress::Failed:
        return kInternalFailure;
    }
    // Each listed state has returned by now; this covers a value outside the enumerators.
    return kInternalFailure;
  });
}

int32_t Renderer::DestroyContext(KoExpContext handle) {
  return Guarded([&] {
    if (const int32_t injected = Injected("DestroyContext"); injected != kSuccess) {
      return injected;
    }
    // Declared outside the locked block so that the context is destroyed after the lock is
    // released. Joining the worker under mutex_ would hold up the other calls on this renderer.
    // The other operations use a context only under mutex_, so once it is erased none of them can
    // still reach it.
    std::unique_ptr<Context> released;
    {
      std::lock_guard lock(mutex_);
      const auto found = contexts_.find(reinterpret_cast<uintptr_t>(handle));
      if (found == contexts_.end()) return kInvalidHandle;
      released = std::move(found->second);
      contexts_.erase(found);
    }
    // Its worker stops (a frame still waiting is not written) and is joined here.
    released.reset();
    return kSuccess;
  });
}

int32_t Renderer::DestroyDevice(KoExpDevice device) {
  return Guarded([&] {
    if (const int32_t injected = Injected("DestroyDevice"); injected != kSuccess) {
      return injected;
    }
    std::lock_guard lock(mutex_);
    const auto handle = reinterpret_cast<uintptr_t>(device);
    if (devices_.count(handle) == 0) return kInvalidHandle;
    // Contexts refer to their device by number, so all of them may have to be searched. A device
    // can go only after its last context has been destroyed.
    const bool inUse = std::any_of(contexts_.begin(), contexts_.end(), [&](const auto& entry) {
      return entry.second->device == handle;
    });
    if (inUse) return kDeviceInUse;
    devices_.erase(handle);
    return kSuccess;
  });
}

}  // namespace koexp_standin
