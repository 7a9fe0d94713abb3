// The end of the user's session as Windows tells it to a process that has loaded
// user32.dll: a sign-out or a shutdown reaches such a process only through its top-level
// windows (WM_QUERYENDSESSION, then WM_ENDSESSION), never through its console control
// handler, and the process is ended once its windows have answered WM_ENDSESSION.
#pragma once

#include <memory>

#include "tuning/session_services.h"

namespace gearbox {

// Each watch is a hidden top-level window on a thread of its own, of a window class
// registered for it. WM_QUERYENDSESSION is answered TRUE; WM_ENDSESSION calls the handler
// with its wParam (TRUE: the session ends, FALSE: it was cancelled) and is answered once
// the handler has returned. The watch's end destroys the window, unregisters the class and
// joins the thread. No watch (null) when the thread, the class or the window cannot be made,
// as without a desktop or a display.
class EndSessionWindowWatcher final : public EndSessionWatcher {
 public:
  std::unique_ptr<EndSessionWatch> Watch(EndSessionHandler handler) override;
};

}  // namespace gearbox
