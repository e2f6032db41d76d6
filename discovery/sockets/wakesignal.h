// Wakes a thread out of SocketApi::wait(). Its handle goes into the same wait as the sockets and
// turns readable once the signal is raised, until it is cleared. On POSIX an eventfd; on Windows,
// where WSAPoll() waits on sockets only, a UDP socket on the loopback address that raise() sends
// one byte to.
#pragma once

#include "discovery/sockets/socketplatform.h"
#include "discovery/sockets/uniquehandle.h"

#include <optional>

namespace netlocus {

class WakeSignal {
public:
    // Nothing, with lastSocketError() set, when the system cannot make one.
    static std::optional<WakeSignal> make();

    // What a WaitEntry watches for readability.
    SocketHandle handle() const { return m_handle.get(); }
    // From any thread. Cannot fail short of a full buffer, which leaves the signal raised anyway.
    void raise() const;
    // Takes the signal back: the handle is no longer readable until the next raise().
    void clear() const;

private:
    explicit WakeSignal(SocketHandle handle)
        : m_handle(handle) {}

    UniqueHandle m_handle;
};

} // namespace netlocus
