// What any process of the user can do to a tuning session's end-session window: finds every
// top-level window titled as that window is, posts it the messages that once ended its loop
// or the session (WM_APP + 1, WM_QUIT, WM_CLOSE, and WM_QUERYENDSESSION and WM_ENDSESSION
// posted instead of sent), then sends it a WM_ENDSESSION without the WM_QUERYENDSESSION
// that the system sends first. Prints how many windows it reached; exits 0 when it reached
// one at least, 1 when none.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kWindowTitle[] = L"gearbox tuning session";
constexpr UINT kSendTimeoutMs = 10000;

BOOL CALLBACK Collect(HWND window, LPARAM into) {
  wchar_t title[64] = {};
  ::GetWindowTextW(window, title, 64);
  if (std::wstring(title) == kWindowTitle)
    reinterpret_cast<std::vector<HWND>*>(into)->push_back(window);
  return TRUE;
}

}  // namespace

int main() {
  std::vector<HWND> windows;
  ::EnumWindows(Collect, reinterpret_cast<LPARAM>(&windows));
  for (const HWND window : windows) {
    for (const UINT message : {UINT{WM_APP + 1}, UINT{WM_QUIT}, UINT{WM_CLOSE}}) {
      ::PostMessageW(window, message, 0, 0);
    }
    ::PostMessageW(window, WM_QUERYENDSESSION, 0, 0);
    ::PostMessageW(window, WM_ENDSESSION, TRUE, 0);
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, kSendTimeoutMs, &answer);
  }
  std::printf("poster: %zu windows\n", windows.size());
  return windows.empty() ? 1 : 0;
}
