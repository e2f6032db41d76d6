// How the receiving thread waits on Linux: in the read itself. A blocking recvmmsg() with
// MSG_WAITFORONE waits for the first datagram and reads what came with it, so that a wake-up costs
// one system call; shutting the socket's receiving side ends it at once. This improves on waiting
// in slices of up to a second between looks at the stop request, with a second call to read.
#include "discovery/endpoint/listenerthread.h"

namespace netlocus {

int TIdListenerThread::awaitBatch(bool /*afterFullBatch*/) {
    // After the shut-down the read returns at once with nothing, and the loop sees the stop.
    return readCount(m_sockets.receiveBatchWaiting(m_socket, m_batch));
}

// The wake signal ends a wait for room or a pause after failures; the shut-down ends the read.
// The datagrams that the read already holds are posted before the thread looks at the stop.
void TIdListenerThread::wakeEveryWait() {
    m_wake->raise();
    m_sockets.shutdownReceiving(m_socket);
}

} // namespace netlocus
