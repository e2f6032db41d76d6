// Windows only: the console's control events as a wake signal that a wait can watch beside its
// sockets. Ctrl+C is an interrupt; Ctrl+Break, the console closing, logoff and shutdown are a
// termination.
//
// Windows calls the handler on a thread of its own, which may still run while the process ends,
// so what the handler raises lives as long as the process. After the last three events Windows
// ends the process as soon as the handler returns, so the handler does not return: the main
// thread ends the process instead, after its last output, well within the seconds Windows waits.
#pragma once

#include "socketplatform.h"

namespace netlocus::tools {

enum ConsoleEvent : unsigned {
    consoleInterrupt = 1U << 0,
    consoleTermination = 1U << 1,
};

class ConsoleControl {
public:
    // Takes over the console's events until destroyed. A process started with Ctrl+C switched
    // off (CREATE_NEW_PROCESS_GROUP) keeps it off: Windows then calls no handler for it. Throws
    // std::system_error.
    ConsoleControl();
    ~ConsoleControl();
    ConsoleControl(const ConsoleControl&) = delete;
    ConsoleControl& operator=(const ConsoleControl&) = delete;

    // Readable for SocketApi::wait() while an event is pending.
    SocketHandle handle() const;
    // The events that came since the last take(), as ConsoleEvent bits, without taking them.
    unsigned pending() const;
    // The same, taken: neither they nor the handle's readiness remain.
    unsigned take() const;
};

} // namespace netlocus::tools
