// The end-session window as the system and everyone else reach it: two watches each have a
// window of a class of its own; no message another thread posts or sends ends the window or
// reaches the session, but the system's notice (WM_QUERYENDSESSION, then WM_ENDSESSION,
// both sent) does; a window that ends before its watch says so once. Windows need a
// display: end_session_test.sh runs this program on an X server of its own, not ctest.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "os/win32/unique_handle.h"
#include "tuning/win32/end_session_window.h"

namespace gearbox {
namespace {

constexpr wchar_t kWindowTitle[] = L"gearbox tuning session";
constexpr UINT kMarker = WM_APP + 7;
constexpr UINT kDestroyMarker = WM_APP + 8;
constexpr DWORD kWaitMs = 10000;

// What the watches' handler was told, in order.
std::mutex noticesMutex;
std::vector<bool> notices;

void RecordNotice(bool ending) {
  const std::lock_guard lock(noticesMutex);
  notices.push_back(ending);
}

std::vector<bool> Notices() {
  const std::lock_guard lock(noticesMutex);
  return notices;
}

// The watches' windows: this process's top-level windows of the watch's title.
std::vector<HWND> WatchWindows() {
  std::vector<HWND> found;
  ::EnumWindows(
      [](HWND window, LPARAM into) -> BOOL {
        DWORD process = 0;
        ::GetWindowThreadProcessId(window, &process);
        wchar_t title[64] = {};
        ::GetWindowTextW(window, title, 64);
        if (process == ::GetCurrentProcessId() && std::wstring(title) == kWindowTitle) {
          reinterpret_cast<std::vector<HWND>*>(into)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, 256);
  return name;
}

// A watch's one window, subclassed so that a test learns when the window's thread has dealt
// with everything posted before a marker, and can have the window destroyed on that thread.
class ObservedWindow {
 public:
  explicit ObservedWindow(HWND window)
      : window_(window), seen_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    observed = this;
    original_ = reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(
        window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObservedWindow::Proc)));
  }
  ~ObservedWindow() {
    if (::IsWindow(window_)) {
      ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    }
    observed = nullptr;
  }
  ObservedWindow(const ObservedWindow&) = delete;
  ObservedWindow& operator=(const ObservedWindow&) = delete;

  // Posts a marker and waits until the window's thread has taken it.
  bool Drain() { return PostAndWait(kMarker); }
  // Has the window's own thread destroy the window, as code of the host on that thread
  // could, and waits until it has.
  bool DestroyOnItsThread() { return PostAndWait(kDestroyMarker); }
  HWND window() const { return window_; }

 private:
  bool PostAndWait(UINT message) {
    return ::PostMessageW(window_, message, 0, 0) &&
           ::WaitForSingleObject(seen_.get(), kWaitMs) == WAIT_OBJECT_0;
  }

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMarker) {
      ::SetEvent(observed->seen_.get());
      return 0;
    }
    if (message == kDestroyMarker) {
      ::DestroyWindow(window);
      ::SetEvent(observed->seen_.get());
      return 0;
    }
    return ::CallWindowProcW(observed->original_, window, message, wParam, lParam);
  }

  static inline ObservedWindow* observed = nullptr;
  HWND window_;
  UniqueKernelHandle seen_;
  WNDPROC original_ = nullptr;
};

// Captures std::cerr, where the window's thread speaks, while alive.
class CapturedErr {
 public:
  CapturedErr() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedErr() { std::cerr.rdbuf(saved_); }
  CapturedErr(const CapturedErr&) = delete;
  CapturedErr& operator=(const CapturedErr&) = delete;
  std::string Text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* saved_;
};

class EndSessionWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::lock_guard lock(noticesMutex);
    notices.clear();
  }
  // Starts one watch and finds its window: null when there is not exactly one.
  HWND WatchOne() {
    watch = watcher.Watch(RecordNotice);
    const std::vector<HWND> windows = WatchWindows();
    return watch != nullptr && windows.size() == 1 ? windows[0] : nullptr;
  }

  // Made before the watch and gone after it, so that it hears all the window's thread says.
  const CapturedErr err;
  EndSessionWindowWatcher watcher;
  std::unique_ptr<EndSessionWatch> watch;
};

TEST_F(EndSessionWindow, EachWatchHasAWindowOfAClassOfItsOwnThatGoesWithIt) {
  auto first = watcher.Watch(RecordNotice);
  auto second = watcher.Watch(RecordNotice);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr) << "a second watch of the process has no window";
  const std::vector<HWND> windows = WatchWindows();
  ASSERT_EQ(windows.size(), 2u);
  const std::wstring firstClass = ClassOf(windows[0]);
  const std::wstring secondClass = ClassOf(windows[1]);
  EXPECT_NE(firstClass, secondClass);
  for (const std::wstring& name : {firstClass, secondClass}) {
    EXPECT_EQ(name.rfind(L"GearboxTuningSessionEndWatch-", 0), 0u);
    EXPECT_GT(name.size(), std::wstring(L"GearboxTuningSessionEndWatch-").size() + 8);
  }
  first.reset();
  second.reset();
  EXPECT_TRUE(WatchWindows().empty());
  EXPECT_EQ(err.Text(), "");
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  EXPECT_FALSE(::GetClassInfoExW(::GetModuleHandleW(nullptr), firstClass.c_str(), &info))
      << "the class stays registered";
  EXPECT_TRUE(Notices().empty());
}

TEST_F(EndSessionWindow, OnlyTheSystemsNoticeReachesTheSessionAndNoMessageEndsTheWindow) {
  const HWND hwnd = WatchOne();
  ASSERT_NE(hwnd, nullptr);
  ObservedWindow window(hwnd);

  // What anyone can post: the old stop message, a quit, a close, the system's two messages
  // posted instead of sent, and a WM_ENDSESSION sent without the notice before it.
  for (const UINT message : {UINT{WM_APP + 1}, UINT{WM_QUIT}, UINT{WM_CLOSE}}) {
    EXPECT_TRUE(::PostMessageW(hwnd, message, 0, 0)) << message;
  }
  EXPECT_TRUE(::PostMessageW(hwnd, WM_QUERYENDSESSION, 0, 0));
  EXPECT_TRUE(::PostMessageW(hwnd, WM_ENDSESSION, TRUE, 0));
  ASSERT_TRUE(window.Drain()) << "the window no longer takes messages";
  ::SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(::PostMessageW(hwnd, WM_QUERYENDSESSION, 0, 0));
  ASSERT_TRUE(window.Drain());
  ::SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
  EXPECT_TRUE(Notices().empty()) << "a message not sent as the system sends it reached the session";
  EXPECT_TRUE(::IsWindow(hwnd));

  // The system's notice, with a WM_ENDSESSION posted in the middle that is passed over: a
  // cancelled sign-out, a lone WM_ENDSESSION after it, then one that goes ahead.
  EXPECT_EQ(::SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(::PostMessageW(hwnd, WM_ENDSESSION, TRUE, 0));
  ASSERT_TRUE(window.Drain());
  EXPECT_TRUE(Notices().empty()) << "a posted WM_ENDSESSION reached the session";
  ::SendMessageW(hwnd, WM_ENDSESSION, FALSE, 0);
  ::SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(::SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), TRUE);
  ::SendMessageW(hwnd, WM_ENDSESSION, TRUE, 0);
  EXPECT_EQ(Notices(), (std::vector<bool>{false, true}));
  ASSERT_TRUE(window.Drain());
  EXPECT_TRUE(::IsWindow(hwnd));
  watch.reset();
  EXPECT_EQ(err.Text(), "");
}

TEST_F(EndSessionWindow, AWindowThatEndsBeforeItsWatchSaysSoOnce) {
  const HWND hwnd = WatchOne();
  ASSERT_NE(hwnd, nullptr);
  {
    ObservedWindow window(hwnd);
    ASSERT_TRUE(window.DestroyOnItsThread());
  }
  EXPECT_FALSE(::IsWindow(hwnd));
  watch.reset();
  EXPECT_EQ(err.Text(), kEndSessionWindowEndedLine);
  EXPECT_EQ(std::string(kEndSessionWindowEndedLine),
            "The end-session window has ended: a sign-out or shutdown will not restore PrefMax\n");
}

}  // namespace
}  // namespace gearbox
