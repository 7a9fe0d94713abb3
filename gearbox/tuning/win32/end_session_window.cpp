// A hidden top-level window on a thread of its own that passes the system's end of the
// user's session on to a tuning session, and nothing any other process sends or posts.
#include "tuning/win32/end_session_window.h"

#include <windows.h>

#include <bcrypt.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "os/win32/unique_handle.h"

namespace gearbox {
namespace {

constexpr wchar_t kClassNamePrefix[] = L"GearboxTuningSessionEndWatch-";
constexpr wchar_t kWindowTitle[] = L"gearbox tuning session";

// The module the window procedure belongs to (gearbox.dll), which owns the class.
HMODULE ThisModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&ThisModule), &module);
  return module;
}

// A class name of the watch's own: no other watch of the process shares it, and no other
// process can guess it to look the window up. Empty when the system gives no random bytes.
std::wstring UniqueClassName() {
  uint64_t random = 0;
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&random), sizeof random,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return {};
  }
  wchar_t suffix[17];
  std::swprintf(suffix, 17, L"%016llx", static_cast<unsigned long long>(random));
  return kClassNamePrefix + std::wstring(suffix);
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
    className_ = UniqueClassName();
    stop_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (className_.empty() || !stop_) return false;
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
    windowClass.lpszClassName = className_.c_str();
    const ATOM atom = ::RegisterClassExW(&windowClass);
    // Never shown: WS_VISIBLE is not given. A top-level window, not a message-only one,
    // since only top-level windows are told of the end of the user's session.
    const HWND window = atom == 0
                            ? nullptr
                            : ::CreateWindowExW(0, className_.c_str(), kWindowTitle, WS_OVERLAPPED,
                                                0, 0, 0, 0, nullptr, nullptr, module, this);
    {
      const std::lock_guard lock(mutex_);
      state_ = window != nullptr ? State::kRunning : State::kFailed;
    }
    changed_.notify_all();
    if (window != nullptr && !Serve(window)) {
      std::cerr << kEndSessionWindowEndedLine << std::flush;
    }
    if (window != nullptr && ::IsWindow(window)) ::DestroyWindow(window);
    if (atom != 0) ::UnregisterClassW(className_.c_str(), module);
  }

  // Dispatches the window's messages until the watch's owner sets the stop event, which
  // no message can stand in for: a WM_QUIT or any other message posted by another process
  // is passed over. False when the window or the wait ended first.
  bool Serve(HWND window) noexcept {
    const HANDLE stop = stop_.get();
    for (;;) {
      const DWORD woken =
          ::MsgWaitForMultipleObjectsEx(1, &stop, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (woken == WAIT_OBJECT_0) return true;
      if (woken != WAIT_OBJECT_0 + 1) return false;
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message != WM_QUIT) ::DispatchMessageW(&message);
      }
      if (!::IsWindow(window)) return false;
    }
  }

  // Ends the message loop of a running window and joins the thread.
  void Stop() noexcept {
    if (!thread_.joinable()) return;
    ::SetEvent(stop_.get());
    thread_.join();
  }

  // The system sends WM_QUERYENDSESSION and then WM_ENDSESSION to each top-level window
  // when the user's session ends. A window cannot tell who sent a message; it takes
  // WM_ENDSESSION only as the end of a sign-out that began with a WM_QUERYENDSESSION, both
  // sent (a posted one is no notice from the system), and passes over any other.
  LRESULT OnEndSessionMessage(UINT message, WPARAM wParam) {
    const bool sent = ::InSendMessage() != FALSE;
    if (message == WM_QUERYENDSESSION) {
      if (sent) queried_ = true;
      return TRUE;
    }
    if (!sent || !queried_) return 0;
    queried_ = false;
    // The process may be ended as soon as this returns: the handler returns only once the
    // session's teardown is over (or its budget spent and PrefMax put back).
    try {
      handler_(wParam != FALSE);
    } catch (...) {
      // Nothing may leave a window procedure; the session's own teardown reports.
    }
    return 0;
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      ::SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<EndSessionWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_QUERYENDSESSION:
      case WM_ENDSESSION:
        if (self == nullptr) break;
        return self->OnEndSessionMessage(message, wParam);
      case WM_CLOSE:
        return 0;  // only the watch's owner ends the window
      default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }

  const EndSessionHandler handler_;
  std::wstring className_;
  UniqueKernelHandle stop_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kStarting;
  // Touched only on the window's thread.
  bool queried_ = false;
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
