/*
 * POSIX waiting read and its end: MSG_WAITFORONE blocks until a first datagram arrives, then takes
 * only those already queued, and shutdown(SHUT_RD) ends the wait.
 */
#include "discovery/sockets/datagrammessage_posix.h"
#include "discovery/sockets/waitingreceive.h"

namespace netlocus {

int WaitingReceive::receiveBatchWaiting(SocketHandle socket,
                                        std::span<ReceivedDatagram> datagrams) {
    return receiveDatagramBatch(socket, datagrams, MSG_WAITFORONE);
}

int WaitingReceive::shutdownReceiving(SocketHandle socket) {
    return ::shutdown(socket, SHUT_RD);
}

} // namespace netlocus
