#include "app/startupshow.h"

#include <QWidget>
#include <windows.h>

namespace netlocus {

int startupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    ::GetStartupInfoW(&startup);
    return (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : showDefault;
}

// The desktop's own command, given to the window as it is; Qt learns the new state from the
// WM_SIZE that follows.
void showMinimizedWithoutActivation(QWidget& window) {
    ::ShowWindow(reinterpret_cast<HWND>(window.winId()), SW_SHOWMINNOACTIVE);
}

} // namespace netlocus
