// The open streams of this process: per target process id, a handle that tells when the
// process has ended and, once it has published one, its frame report.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "frame_report_region.h"
#include "fw_records.h"
#include "unique_handle.h"

namespace framewatch_standin {

class ProcessStreams {
 public:
  struct Stream {
    uint32_t processId = 0;
    win32_handles::UniqueKernelHandle process;
    std::optional<FrameReportRegion> region;

    bool ProcessEnded() const;
    // The report, opened on first use; null while the process publishes none.
    const FrameReport* Report();
  };

  // INVALID_PID for 0 or a process that cannot be opened, PROCESS_NOT_EXIST for one that
  // has ended, SESSION_ALREADY_EXISTS when a stream of it is open.
  Status Start(uint32_t processId);
  // INVALID_SESSION when no stream of it is open.
  Status Stop(uint32_t processId);
  Stream* Find(uint32_t processId);
  void Clear() { streams_.clear(); }

 private:
  std::map<uint32_t, Stream> streams_;
};

}  // namespace framewatch_standin
