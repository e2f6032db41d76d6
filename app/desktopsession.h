// The program's terms with the desktop session it runs in, for as long as the application object
// lives. On POSIX systems SIGTERM and SIGINT, the ways a desktop or terminal asks a program to
// end, close the main window (TerminationSignals). On Windows COM is initialised on the UI thread
// as a single-threaded apartment, the windows carry the program's icon MAINICON, and when the
// session ends (WM_ENDSESSION saying it goes ahead) the process ends from within that notice,
// after the teardown, with status 0. The end of the session's question (WM_QUERYENDSESSION) is
// Qt's commitDataRequest on both systems, which the application object answers itself.
#pragma once

#include <functional>
#include <memory>

namespace netlocus {

class DesktopSession {
public:
    struct Handlers {
        // Closes the main window as any close request does, or ends a failed start.
        std::function<void()> endRequested;
        // Destroys the main window, if there is one, at once.
        std::function<void()> teardown;
    };

    explicit DesktopSession(Handlers handlers);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace netlocus
