// How the receiving thread waits on Windows: on the socket and the wake signal together, in slices
// of at most the wait slice, and then reads what is waiting. Winsock cannot end a blocked receive
// short of closing the socket, and a close while the thread still uses the handle races with the
// system giving that handle to a new socket; so the wait stays a wait of its own.
#include "discovery/endpoint/listenerthread.h"
#include "discovery/endpoint/waitslice.h"

#include <array>

namespace netlocus {

int TIdListenerThread::awaitBatch(bool afterFullBatch) {
    if (!afterFullBatch) {
        std::array<WaitEntry, 2> waitSet{};
        waitSet[0] = {m_socket, POLLIN, 0};
        waitSet[1] = {m_wake->handle(), POLLIN, 0};
        const int ready = m_sockets.wait(waitSet, waitSliceMilliseconds);
        const int waitError = lastSocketError();
        if (m_stopRequested.load(std::memory_order_acquire))
            return 0;
        // Room made after the wait for it had ended; the stop request was looked at.
        if (ready > 0 && waitSet[1].revents != 0)
            m_wake->clear();
        if (ready < 0 && waitError != socketerror::interrupted) {
            postFailure(waitError, "cannot wait for datagrams");
            return -1;
        }
        if (ready <= 0 || waitSet[0].revents == 0)
            return 0;
    }
    return readCount(m_sockets.receiveBatch(m_socket, m_batch));
}

// Should the signal get lost, the wait slice still ends the wait in time.
void TIdListenerThread::wakeEveryWait() {
    m_wake->raise();
}

} // namespace netlocus
