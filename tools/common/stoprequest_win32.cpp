#include "console.h"
#include "stoprequest.h"
#include "wakesignal.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <system_error>
#include <utility>
#include <windows.h>

namespace netlocus::tools {

namespace {

enum ConsoleEvent : unsigned {
    consoleInterrupt = 1U << 0,
    consoleTermination = 1U << 1,
};

// Windows calls the handler on a thread of its own, which may still run while the process ends,
// so what the handler raises lives as long as the process: made once and never destroyed.
struct ConsoleEvents {
    WakeSignal wake;
    std::atomic<unsigned> pending{0};
};
ConsoleEvents* consoleEvents = nullptr;

// After the last three events Windows ends the process as soon as the handler returns, so the
// handler does not return: the main thread ends the process instead, after its last output, well
// within the seconds Windows waits.
BOOL WINAPI onConsoleControl(DWORD event) {
    consoleEvents->pending.fetch_or(event == CTRL_C_EVENT ? consoleInterrupt : consoleTermination);
    consoleEvents->wake.raise();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

} // namespace

const char* const StopRequest::requestNames = "Ctrl+C, Ctrl+Break";

// A process started with Ctrl+C switched off (CREATE_NEW_PROCESS_GROUP) keeps it off: Windows
// then calls no handler for it.
StopRequest::StopRequest() {
    if (consoleEvents == nullptr) {
        std::optional<WakeSignal> wake = WakeSignal::make();
        if (!wake)
            throw std::system_error(lastSocketError(), socketErrorCategory(),
                                    "cannot watch for Ctrl+C");
        consoleEvents = new ConsoleEvents{std::move(*wake)};
    }
    if (!::SetConsoleCtrlHandler(onConsoleControl, TRUE))
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot watch for Ctrl+C");
    m_handle = consoleEvents->wake.handle();
}

StopRequest::~StopRequest() {
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

StopKind StopRequest::take() const {
    consoleEvents->wake.clear();
    const unsigned pending = consoleEvents->pending.exchange(0);
    if ((pending & consoleTermination) != 0)
        return StopKind::terminate;
    return (pending & consoleInterrupt) != 0 ? StopKind::interrupt : StopKind::none;
}

void endAsStopped(StopKind) {
    restoreConsole();
    // What Windows' own handler gives a console program that Ctrl+C, Ctrl+Break or the closing
    // console ended; cmd shows it as -1073741510.
    std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

} // namespace netlocus::tools
