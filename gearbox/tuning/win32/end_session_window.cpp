// A hidden top-level window on a thread of its own that passes WM_ENDSESSION on to a
// tuning session.
#include "tuning/win32/end_session_window.h"

#include <windows.h>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace gearbox {
namespace {

constexpr wchar_t kClassName[] = L"GearboxTuningSessionEndWatch";
constexpr wchar_t kWindowTitle[] = L"gearbox tuning session";
// Posted by the watch's owner: the message loop ends, the window and its class go.
constexpr UINT kStopMessage = WM_APP + 1;

// The module the window procedure belongs to (gearbox.dll), which owns the class.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

class EndSessionWindow final : public EndSessionWatch {
 public:
  explicit EndSessionWindow(EndSessionHandler handler) : handler_(handler) {}
  ~EndSessionWindow() override { Stop(); }
  EndSessionWindow(const EndSessionWindow&) = delete;
  EndSessionWindow& operator=(const EndSessionWindow&) = delete;

  // Starts the thread and waits until its window exists or could not be made; false when
  // not, the thread then ended and joined. Raises std::system_error when no thread starts.
  bool Start() {
    thread_ = std::thread([this] { Run(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::kStarting; });
    if (state_ == State::kRunning) return true;
    lock.unlock();
    thread_.join();
    return false;
  }

 private:
  enum class State { kStarting, kRunning, kFailed };

  void Run() noexcept {
    const HMODULE module = ThisModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = kClassName;
    const ATOM atom = ::RegisterClassExW(&windowClass);
    // Never shown: WS_VISIBLE is not given. A top-level window, not a message-only one,
    // since only top-level windows are told of the end of the user's session.
    const HWND window = atom == 0 ? nullptr
                                  : ::CreateWindowExW(0, kClassName, kWindowTitle, WS_OVERLAPPED, 0,
                                                      0, 0, 0, nullptr, nullptr, module, this);
    {
      const std::lock_guard lock(mutex_);
      threadId_ = ::GetCurrentThreadId();
      state_ = window != nullptr ? State::kRunning : State::kFailed;
      window_ = window;
    }
    changed_.notify_all();
    if (window != nullptr) {
      MSG message;
      while (::GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != kStopMessage) {
        ::DispatchMessageW(&message);
      }
      ::DestroyWindow(window);
    }
    if (atom != 0) ::UnregisterClassW(kClassName, module);
  }

  // Ends the message loop of a running window and joins the thread.
  void Stop() noexcept {
    if (!thread_.joinable()) return;
    HWND window = nullptr;
    DWORD threadId = 0;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return state_ != State::kStarting; });
      window = window_;
      threadId = threadId_;
    }
    if (window != nullptr && !::PostMessageW(window, kStopMessage, 0, 0)) {
      // Refused for the window: the thread's own queue takes it to the same loop.
      ::PostThreadMessageW(threadId, kStopMessage, 0, 0);
    }
    thread_.join();
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    switch (message) {
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION: {
        // The process may be ended as soon as this returns: the handler returns only once
        // the session's teardown is over (or its budget spent).
        const auto* self =
            reinterpret_cast<const EndSessionWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) {
          try {
            self->handler_(wParam != FALSE);
          } catch (...) {
            // Nothing may leave a window procedure; the session's own teardown reports.
          }
        }
        return 0;
      }
      case WM_CLOSE:
        return 0;  // only the watch's owner ends the window
      default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
  }

  const EndSessionHandler handler_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kStarting;
  HWND window_ = nullptr;
  DWORD threadId_ = 0;
};

}  // namespace

std::unique_ptr<EndSessionWatch> EndSessionWindowWatcher::Watch(EndSessionHandler handler) {
  try {
    auto window = std::make_unique<EndSessionWindow>(handler);
    if (!window->Start()) return nullptr;
    return window;
  } catch (const std::exception&) {
    return nullptr;  // no thread, or no memory for the watch: as without a window
  }
}

}  // namespace gearbox
