#include "stopsignal.h"
#include "wakesignal.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>
#include <windows.h>

namespace netlocus::devsim {

namespace {

// What the console's handler raises. Windows runs the handler on a thread of its own, which may
// still be running while the process ends, so this lives as long as the process.
struct ConsoleStop {
    WakeSignal wake;
    std::atomic<bool> requested{false};
};
ConsoleStop* consoleStop = nullptr;

BOOL WINAPI onConsoleControl(DWORD event) {
    consoleStop->requested = true;
    consoleStop->wake.raise();
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // Windows ends the process as soon as the handler returns from these; the main thread
        // ends it instead, after its last report, well within the seconds Windows waits.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

} // namespace

const char* const StopSignal::requestNames = "Ctrl+C, Ctrl+Break";

StopSignal::StopSignal() {
    if (consoleStop == nullptr) {
        std::optional<WakeSignal> wake = WakeSignal::make();
        if (!wake)
            throw std::system_error(lastSocketError(), socketErrorCategory(),
                                    "cannot watch for Ctrl+C");
        consoleStop = new ConsoleStop{std::move(*wake)};
    }
    if (!::SetConsoleCtrlHandler(onConsoleControl, TRUE))
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "cannot watch for Ctrl+C");
}

StopSignal::~StopSignal() {
    ::SetConsoleCtrlHandler(onConsoleControl, FALSE);
}

bool StopSignal::requested() const {
    return consoleStop->requested;
}

int StopSignal::wait(std::span<WaitEntry> sockets,
                     std::optional<std::chrono::nanoseconds> limit) const {
    // WSAPoll() waits on sockets only; the wake signal is one, the last in the list.
    std::vector<WaitEntry> waits(sockets.begin(), sockets.end());
    waits.push_back({consoleStop->wake.handle(), POLLIN, 0});
    const INT timeout =
        limit ? static_cast<INT>(std::min<long long>(
                    std::chrono::ceil<std::chrono::milliseconds>(*limit).count(), 1'000'000'000))
              : -1;
    const int ready = ::WSAPoll(waits.data(), static_cast<ULONG>(waits.size()), timeout);
    if (ready < 0)
        throw std::system_error(::WSAGetLastError(), socketErrorCategory(),
                                "cannot wait for datagrams");
    int readable = 0;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        sockets[i].revents = waits[i].revents;
        readable += sockets[i].revents != 0 ? 1 : 0;
    }
    return readable;
}

} // namespace netlocus::devsim
