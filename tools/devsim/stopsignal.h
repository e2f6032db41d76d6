// The request to stop the simulator: SIGINT or SIGTERM on POSIX; on Windows the console's control
// events (Ctrl+C, Ctrl+Break, closing the console, logoff, shutdown). The responder waits for its
// datagrams through it, so that a stop ends any wait at once and can never slip in between its
// check and the wait.
#pragma once

#include "socketplatform.h"

#include <chrono>
#include <optional>
#include <span>

namespace netlocus::devsim {

class StopSignal {
public:
    // How a user asks for the stop, for the help text: "SIGINT, SIGTERM" or "Ctrl+C, Ctrl+Break".
    static const char* const requestNames;

    // Takes over the stop for the whole process; construct one, before the first wait.
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    bool requested() const;
    // Waits until one of `sockets` is readable (each entry's revents tells), a stop is requested
    // or `limit` has passed (none: no limit); returns how many sockets are readable. Throws
    // std::system_error when the system cannot wait.
    int wait(std::span<WaitEntry> sockets, std::optional<std::chrono::nanoseconds> limit) const;
};

} // namespace netlocus::devsim
