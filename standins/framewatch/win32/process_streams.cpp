// Opening, finding and closing the streams of target processes.
#include "process_streams.h"

namespace framewatch_standin {

// Keeps one stream per process id in a map, each owning a process handle for noticing the end and
// a report region opened later. A stream stays in the map after its process ends, until it is
// stopped or cleared.
bool ProcessStreams::Stream::ProcessEnded() const {
  return ::WaitForSingleObject(process.get(), 0) != WAIT_TIMEOUT;
}

const FrameReport* ProcessStreams::Stream::Report() {
  // A failed open leaves the region empty, so the next call tries again and a game may publish its
  // report after Start.
  if (!region) region = FrameReportRegion::Open(processId);
  return region ? &region->report() : nullptr;
}

Status ProcessStreams::Start(uint32_t processId) {
  if (processId == 0) return FW_STATUS_INVALID_PID;
  if (streams_.count(processId) != 0) return FW_STATUS_SESSION_ALREADY_EXISTS;
  win32_handles::UniqueKernelHandle process(
      ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return FW_STATUS_INVALID_PID;
  Stream stream{processId, std::move(process), std::nullopt};
  // A process that has ended can still be opened while others hold handles to it.
  if (stream.ProcessEnded()) return FW_STATUS_PROCESS_NOT_EXIST;
  streams_.emplace(processId, std::move(stream));
  return FW_STATUS_SUCCESS;
}

Status ProcessStreams::Stop(uint32_t processId) {
  return streams_.erase(processId) != 0 ? FW_STATUS_SUCCESS : FW_STATUS_INVALID_SESSION;
}

ProcessStreams::Stream* ProcessStreams::Find(uint32_t processId) {
  const auto found = streams_.find(processId);
  return found == streams_.end() ? nullptr : &found->second;
}

}  // namespace framewatch_standin
