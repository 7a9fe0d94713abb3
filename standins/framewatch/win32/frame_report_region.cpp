// Paging-file backed mapping of a frame report.
#include "frame_report_region.h"

#include <memory>

#include "frame_ring.h"

namespace framewatch_standin {

// Create makes a mapping named after the process id, maps it for writing and initialises the
// report in it, while Open maps an existing one of the same name for reading. Both return nothing
// at the first step that fails, and the handle owners release what was acquired so far.
std::optional<FrameReportRegion> FrameReportRegion::Create(uint32_t processId,
                                                           uint32_t swapChainCount) {
  const std::string name = FrameReportName(processId);
  win32_handles::UniqueKernelHandle mapping(::CreateFileMappingA(
      INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FrameReport), name.c_str()));
  // Windows returns a valid handle even when the name already exists, so only the last error
  // tells, and it must be read before another call changes it.
  if (!mapping || ::GetLastError() == ERROR_ALREADY_EXISTS) return std::nullopt;
  win32_handles::UniqueMappedView view(
      ::MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(FrameReport)));
  if (!view) return std::nullopt;
  LARGE_INTEGER frequency{};
  ::QueryPerformanceFrequency(&frequency);
  // Starts the lifetime of a FrameReport in the raw mapped bytes before InitializeReport fills it
  // in.
  FrameReport* report = std::construct_at(static_cast<FrameReport*>(view.get()));
  InitializeReport(*report, swapChainCount, frequency.QuadPart);
  return FrameReportRegion(std::move(mapping), std::move(view));
}

std::optional<FrameReportRegion> FrameReportRegion::Open(uint32_t processId) {
  const std::string name = FrameReportName(processId);
  win32_handles::UniqueKernelHandle mapping(::OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()));
  if (!mapping) return std::nullopt;
  // Fails when the region is smaller than a report.
  win32_handles::UniqueMappedView view(
      ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, sizeof(FrameReport)));
  if (!view) return std::nullopt;
  return FrameReportRegion(std::move(mapping), std::move(view));
}

}  // namespace framewatch_standin
