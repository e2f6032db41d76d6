/*
 * Windows side of the stop request: a tools::ConsoleControl that lives exactly as long as the
 * StopSignal watches the console's control events, and wait() polls its handle next to the
 * sockets, so a control event ends the wait at once.
 */
#include "consolecontrol.h"
#include "stopsignal.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <vector>
#include <windows.h>

namespace netlocus::devsim {

namespace {

// The console's events, watched while the one StopSignal lives.
std::optional<tools::ConsoleControl> console;

} // namespace

const char* const StopSignal::requestNames = "Ctrl+C, Ctrl+Break";

// requested() and wait() dereference the optional, so they may run only while a StopSignal exists.
StopSignal::StopSignal() {
    console.emplace();
}

StopSignal::~StopSignal() {
    console.reset();
}

bool StopSignal::requested() const {
    return console->pending() != 0;
}

int StopSignal::wait(std::span<WaitEntry> sockets,
                     std::optional<std::chrono::nanoseconds> limit) const {
    // WSAPoll() waits on sockets only; the wake signal is one, the last in the list.
    std::vector<WaitEntry> waits(sockets.begin(), sockets.end());
    waits.push_back({console->handle(), POLLIN, 0});
    // The limit rounds up to whole milliseconds, so the wait never ends before a reply is due: 1.2
    // ms gives 2. It is capped to fit INT, and no limit gives -1, an endless wait.
    const INT timeout =
        limit ? static_cast<INT>(std::min<long long>(
                    std::chrono::ceil<std::chrono::milliseconds>(*limit).count(), 1'000'000'000))
              : -1;
    const int ready = ::WSAPoll(waits.data(), static_cast<ULONG>(waits.size()), timeout);
    if (ready < 0)
        throw std::system_error(::WSAGetLastError(), socketErrorCategory(),
                                "cannot wait for datagrams");
    // The console entry is last and is not copied back, so a stop alone returns 0 and the caller
    // learns of it through requested().
    int readable = 0;
    for (std::size_t i = 0; i < sockets.size(); ++i) {
        sockets[i].revents = waits[i].revents;
        readable += sockets[i].revents != 0 ? 1 : 0;
    }
    return readable;
}

} // namespace netlocus::devsim
