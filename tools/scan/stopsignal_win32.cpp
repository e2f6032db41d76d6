#include "console.h"
#include "stopsignal.h"
#include "wakesignal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <windows.h>

namespace netlocus::scan {

namespace {

constexpr unsigned interruptBit = 1U << 0;
constexpr unsigned terminateBit = 1U << 1;

// What the console's handler raises. Windows runs the handler on a thread of its own, which may
// still be running while the process ends, so this lives as long as the process and is never
// destroyed.
struct ConsoleStop {
    WakeSignal wake;
    std::atomic<unsigned> pending{0};
};
ConsoleStop* consoleStop = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
    consoleStop->pending.fetch_or(event == CTRL_C_EVENT ? interruptBit : terminateBit);
    consoleStop->wake.raise();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process as soon as the handler returns from these; the main thread
        // ends it instead, after the last line is out, well within the seconds Windows waits.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

StopWatch::StopWatch() {
    if (consoleStop == nullptr) {
        std::optional<WakeSignal> wake = WakeSignal::make();
        if (!wake)
            throw std::system_error(lastSocketError(), socketErrorCategory(),
                                    "cannot watch for Ctrl+C");
        consoleStop = new ConsoleStop{std::move(*wake)};
    }
    // A process started with Ctrl+C switched off (CREATE_NEW_PROCESS_GROUP) keeps it off: Windows
    // then calls no handler for it.
    if (!::SetConsoleCtrlHandler(onConsoleControl, TRUE))
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot watch for Ctrl+C");
    m_handle = consoleStop->wake.handle();
}

StopWatch::~StopWatch() {
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

StopRequest StopWatch::take() const {
    consoleStop->wake.clear();
    const unsigned pending = consoleStop->pending.exchange(0);
    if ((pending & terminateBit) != 0)
        return StopRequest::terminate;
    return (pending & interruptBit) != 0 ? StopRequest::interrupt : StopRequest::none;
}

void endAsStopped(StopRequest) {
    tools::restoreConsole();
    // What Windows' own handler gives a console program that Ctrl+C, Ctrl+Break or the closing
    // console ended; cmd shows it as -1073741510.
    std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

} // namespace netlocus::scan
