/*
 * Turns console control events into bits in a shared atomic and a raised wake signal, so a socket
 * wait notices them. The constructor makes that shared state once and registers the handler;
 * pending() reads the bits, and take() clears the signal and the bits together.
 */
#include "consolecontrol.h"
#include "wakesignal.h"

#include <atomic>
#include <optional>
#include <system_error>
#include <utility>
#include <windows.h>

namespace netlocus::tools {

namespace {

struct ConsoleEvents {
    WakeSignal wake;
    std::atomic<unsigned> pending{0};
};
// Made once and never destroyed: the handler's thread may outlive main().
ConsoleEvents* consoleEvents = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
    // Ctrl+C sets the interrupt bit; every other event, Ctrl+Break included, sets the termination
    // bit.
    consoleEvents->pending.fetch_or(event == CTRL_C_EVENT ? consoleInterrupt : consoleTermination);
    consoleEvents->wake.raise();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        ::Sleep(INFINITE);
    return TRUE;
}

} // namespace

ConsoleControl::ConsoleControl() {
    // A later ConsoleControl reuses the state of the first, which is never destroyed.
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
}

ConsoleControl::~ConsoleControl() {
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

SocketHandle ConsoleControl::handle() const {
    return consoleEvents->wake.handle();
}

unsigned ConsoleControl::pending() const {
    return consoleEvents->pending.load();
}

unsigned ConsoleControl::take() const {
    // Clearing before the exchange means an event arriving in between leaves, at worst, a readable
    // handle with nothing pending; the reverse order could clear the wake of a bit still left.
    consoleEvents->wake.clear();
    return consoleEvents->pending.exchange(0);
}

} // namespace netlocus::tools
