// For tests: a status sink that keeps every report (its handle and its record) instead of
// handing it to the control manager.
#pragma once

#include <vector>

#include "service/service_status.h"

namespace service::testing {

class RecordingStatusSink final : public StatusSink {
 public:
  void SetStatus(StatusHandle handle, const ServiceStatus& status) override {
    handles.push_back(handle);
    reports.push_back(status);
  }
  std::vector<StatusHandle> handles;
  std::vector<ServiceStatus> reports;
};

}  // namespace service::testing
