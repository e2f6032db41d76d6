#include "app/applicationerror.h"

#include <string>
#include <windows.h>

namespace netlocus {

namespace {

// Sees every message sent to a window of the box's thread before its window procedure does.
// WM_ENDSESSION saying that the session goes ahead is the last chance to end with the status of
// the failed start: Windows may end the process at any moment once the notice is answered.
LRESULT CALLBACK endWithSession(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == WM_ENDSESSION && sent->wParam != FALSE)
            ::ExitProcess(1);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

void showApplicationError(std::exception_ptr error) noexcept {
    try {
        const std::wstring text = applicationErrorText(error).toStdWString();
        const HHOOK hook =
            ::SetWindowsHookExW(WH_CALLWNDPROC, endWithSession, nullptr, ::GetCurrentThreadId());
        ::MessageBoxW(nullptr, text.c_str(), L"Application Error",
                      MB_OK | MB_ICONERROR | MB_TASKMODAL);
        if (hook)
            ::UnhookWindowsHookEx(hook);
    } catch (...) {
        // Nothing is left to show it with; the exit status still tells.
    }
}

} // namespace netlocus
