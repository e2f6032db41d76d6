#include "discovery/sockets/wakesignal.h"
#include "tools/common/console.h"
#include "tools/common/stoprequest.h"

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
    // The thread of the latest handler call that returns, owned by whoever exchanges it out.
    std::atomic<HANDLE> returningThread{nullptr};
};
ConsoleEvents* consoleEvents = nullptr;

// On Windows the handler's thread ends as the handler returns; the bound only keeps a thread that
// never ends (one that a debugger holds) from holding up the stop.
constexpr DWORD threadEndBound = 2000;

void awaitEnd(HANDLE thread) {
    ::WaitForSingleObject(thread, threadEndBound);
    ::CloseHandle(thread);
}

// Records the calling thread for awaitReturningHandlers(). The thread of an earlier call that it
// replaces is waited for here, so that the one recorded ends after every earlier one.
void recordReturningThread() {
    HANDLE thread = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &thread,
                      SYNCHRONIZE, FALSE, 0);
    if (const HANDLE earlier = consoleEvents->returningThread.exchange(thread))
        awaitEnd(earlier);
}

// Waits until the thread of each returning handler call has ended. Under Wine a process that ends
// while such a thread is still leaving can die in the middle of that thread's exit inside the
// system's loader (status 127 or 137 instead of STATUS_CONTROL_C_EXIT), or hang until Wine ends it.
void awaitReturningHandlers() {
    while (const HANDLE thread = consoleEvents->returningThread.exchange(nullptr))
        awaitEnd(thread);
}

// After the last three events Windows ends the process as soon as the handler returns, so the
// handler does not return: the main thread ends the process instead, after its last output, well
// within the seconds Windows waits. Ctrl+C and Ctrl+Break return, and their thread ends after.
BOOL WINAPI onConsoleControl(DWORD event) {
    const bool returns = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    // Before the wake, so that the main thread, once woken, finds the thread to wait for.
    if (returns)
        recordReturningThread();
    consoleEvents->pending.fetch_or(event == CTRL_C_EVENT ? consoleInterrupt : consoleTermination);
    consoleEvents->wake.raise();
    if (!returns)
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
    awaitReturningHandlers();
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
    awaitReturningHandlers();
    // What Windows' own handler gives a console program that Ctrl+C, Ctrl+Break or the closing
    // console ended; cmd shows it as -1073741510.
    std::_Exit(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

} // namespace netlocus::tools
