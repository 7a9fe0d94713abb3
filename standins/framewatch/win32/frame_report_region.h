// The named shared region that holds one process's frame report: created by the game,
// opened read-only by FramewatchAPI.dll.
#pragma once

#include <cstdint>
#include <optional>

#include "frame_report.h"
#include "unique_handle.h"

namespace framewatch_standin {

class FrameReportRegion {
 public:
  // The writer's side: the region of `processId`, initialised for `swapChainCount` swap
  // chains and this machine's performance counter. None when it cannot be created or
  // already exists.
  static std::optional<FrameReportRegion> Create(uint32_t processId, uint32_t swapChainCount);
  // The reader's side; none when the process publishes no region.
  static std::optional<FrameReportRegion> Open(uint32_t processId);

  FrameReport& report() { return *static_cast<FrameReport*>(view_.get()); }
  const FrameReport& report() const { return *static_cast<const FrameReport*>(view_.get()); }

 private:
  FrameReportRegion(win32_handles::UniqueKernelHandle mapping, win32_handles::UniqueMappedView view)
      : mapping_(std::move(mapping)), view_(std::move(view)) {}

  win32_handles::UniqueKernelHandle mapping_;
  win32_handles::UniqueMappedView view_;
};

}  // namespace framewatch_standin
