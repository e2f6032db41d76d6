// The read that waits, and the shut-down that ends it: with both, a receiving thread waits in its
// read itself, so that a wake-up costs one system call. Only where the system has the pair does
// the seam offer it (systemsocketcalls_posix.h): recvmmsg() with MSG_WAITFORONE, which
// shutdown() of the receiving side ends at once. Winsock cannot end a blocked receive short of
// closing the socket, so on Windows the thread waits in slices of its own instead.
#pragma once

#include "discovery/sockets/receiveddatagram.h"
#include "discovery/sockets/socketplatform.h"

#include <span>

namespace netlocus {

class WaitingReceive {
public:
    // As SocketCalls::receiveBatch(), but waits for the first datagram as long as it takes, so
    // that a wait and its read are one call. 0 once shutdownReceiving() has ended the socket's
    // receiving, the wait included.
    virtual int receiveBatchWaiting(SocketHandle socket, std::span<ReceivedDatagram> datagrams);
    // shutdown() of the receiving side: it ends a receiveBatchWaiting() under way at once, even
    // though for an unconnected UDP socket it answers ENOTCONN.
    virtual int shutdownReceiving(SocketHandle socket);

protected:
    // Only as a part of SocketApi.
    ~WaitingReceive() = default;
};

} // namespace netlocus
