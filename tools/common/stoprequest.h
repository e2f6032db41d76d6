// The user's request to stop a tool, as a handle that the main thread's wait watches beside its
// sockets, so that a stop ends any wait at once and can never slip in between a check and the
// wait. On POSIX: SIGINT and SIGTERM, blocked in every thread and read from a signalfd. On
// Windows: the console's control events (Ctrl+C, Ctrl+Break, closing the console, logging off,
// shutting down) through SetConsoleCtrlHandler, each raising a wake signal.
#pragma once

#include "discovery/sockets/socketplatform.h"

namespace netlocus::tools {

enum class StopKind {
    none,
    interrupt, // SIGINT, Ctrl+C
    terminate, // SIGTERM, Ctrl+Break, the console closing, logoff, shutdown
};

class StopRequest {
public:
    // How a user asks for the stop, for help texts: "SIGINT, SIGTERM" or "Ctrl+C, Ctrl+Break".
    static const char* const requestNames;

    // Takes over the stop for the whole process. Construct one, before starting any thread, so
    // that every thread leaves the stop to it. A stop that the process was started with ignored
    // (a background job, nohup; a process group started with Ctrl+C off on Windows) stays
    // ignored. Throws std::system_error.
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Turns readable for SocketApi::wait() when a stop is pending.
    SocketHandle handle() const { return m_handle; }
    // The pending stop, taken, or none.
    StopKind take() const;

private:
    SocketHandle m_handle = invalidSocket;
};

// Ends the process as the system's shell expects of a program that `stop`, taken from a
// StopRequest, ended: by the signal itself on POSIX (the shell shows 130 or 143), with
// STATUS_CONTROL_C_EXIT on Windows, as the console's own handler does. Flushes standard output
// first; on Windows it then waits, as the StopRequest's end does, until the thread that delivered
// a Ctrl+C or Ctrl+Break has left (two seconds at most; on Windows itself it leaves as the
// handler returns).
[[noreturn]] void endAsStopped(StopKind stop);

} // namespace netlocus::tools
