// The user's request to stop a search, as something the main thread's wait can watch next to the
// sockets. On POSIX: SIGINT and SIGTERM, blocked in every thread and read from a signalfd. On
// Windows: the console's control events (Ctrl+C, Ctrl+Break, closing the console, logging off,
// shutting down) through SetConsoleCtrlHandler, each raising a wake signal.
#pragma once

#include "socketplatform.h"

namespace netlocus::scan {

enum class StopRequest {
    none,
    interrupt, // SIGINT, Ctrl+C: the normal end of a search without a time-out
    terminate, // SIGTERM, Ctrl+Break, the console closing, logoff, shutdown
};

class StopWatch {
public:
    // Construct before starting any thread, so that every thread leaves the stop to this watch.
    // A stop that we were started with ignored (a background job, nohup; a process group started
    // with Ctrl+C off on Windows) stays ignored. Throws std::system_error.
    StopWatch();
    ~StopWatch();
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

    // Turns readable for SocketApi::wait() when a stop is pending.
    SocketHandle handle() const { return m_handle; }
    // The pending stop, taken, or none.
    StopRequest take() const;

private:
    SocketHandle m_handle = invalidSocket;
};

// Ends the process as the system's shell expects of a program that `request` stopped: by the
// signal itself on POSIX (the shell shows 130 or 143), with STATUS_CONTROL_C_EXIT on Windows, as
// the console's own handler does. Flushes standard output first.
[[noreturn]] void endAsStopped(StopRequest request);

} // namespace netlocus::scan
