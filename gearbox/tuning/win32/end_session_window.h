// The end of the user's session as Windows tells it to a process that has loaded
// user32.dll: a sign-out or a shutdown reaches such a process only through its top-level
// windows (WM_QUERYENDSESSION, then WM_ENDSESSION), never through its console control
// handler, and the process is ended once its windows have answered WM_ENDSESSION.
#pragma once

#include <memory>

#include "tuning/session_services.h"

namespace gearbox {

// Each watch is a hidden top-level window on a thread of its own, of a window class
// registered for it under a name of its own (a random one, so that two watches of a process
// each have a window and no other process can look the class up). WM_QUERYENDSESSION is
// answered TRUE; a WM_ENDSESSION sent after a sent WM_QUERYENDSESSION, as the system sends
// them, calls the handler with its wParam (TRUE: the session ends, FALSE: it was cancelled)
// and is answered once the handler has returned; a posted one, or one without the notice
// before it, is passed over. Only the watch's end, through an event of its own, ends the
// message loop (no message does, WM_QUIT included); it destroys the window, unregisters the
// class and joins the thread. Should the window end before, kEndSessionWindowEndedLine is
// said once on standard error. No watch (null) when the thread, the class or the window
// cannot be made, as without a desktop or a display.
class EndSessionWindowWatcher final : public EndSessionWatcher {
 public:
  std::unique_ptr<EndSessionWatch> Watch(EndSessionHandler handler) override;
};

inline constexpr char kEndSessionWindowEndedLine[] =
    "The end-session window has ended: a sign-out or shutdown will not restore PrefMax\n";

}  // namespace gearbox
