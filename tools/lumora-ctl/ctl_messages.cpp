// lumora-ctl's lines for a failed step of Windows.
#include "ctl_messages.h"

#include "frames/live_state.h"

namespace lumora_ctl {

namespace {

constexpr uint32_t kAccessDenied = 5;

}  // namespace

std::string ServiceStateFailure(ServiceStep step, const std::string& error) {
  std::string what;
  switch (step) {
    case ServiceStep::OpenManager:
      what = "cannot open the service control manager";
      break;
    case ServiceStep::OpenService:
      what = std::string("cannot open the service ") + kServiceName;
      break;
    case ServiceStep::QueryStatus:
      what = std::string("cannot query the state of ") + kServiceName;
      break;
  }
  return "unknown: " + what + ": " + error;
}

std::string LiveStateFailure(LiveStateStep step, const std::string& error) {
  return std::string("not readable: cannot ") + (step == LiveStateStep::Open ? "open " : "map ") +
         LUMORA_LIVE_STATE_NAME + ": " + error;
}

std::string SelectionWriteFailure(uint32_t code, const std::string& error) {
  return std::string("lumora-ctl: cannot write HKLM\\") + kEffectsKey + "\\" + kSelectionValue +
         ": " + error + (code == kAccessDenied ? "; run it as an administrator" : "");
}

}  // namespace lumora_ctl
