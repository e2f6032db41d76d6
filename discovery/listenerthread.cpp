#include "listenerthread.h"

#include "handover.h"
#include "retrydelay.h"
#include "socketexceptions.h"
#include "waitslice.h"

#include <array>
#include <utility>

namespace netlocus {

TIdListenerThread::TIdListenerThread(SocketHandle socket, HandOver& handOver, SocketApi& sockets,
                                     std::size_t bufferSize, BatchHandler onBatch,
                                     FailureHandler onFailure)
    : m_socket(socket)
    , m_handOver(handOver)
    , m_sockets(sockets)
    , m_onBatch(std::move(onBatch))
    , m_onFailure(std::move(onFailure))
    , m_storage(receiveBatchLimit * bufferSize)
    , m_batch(receiveBatchLimit) {
    for (std::size_t i = 0; i < m_batch.size(); ++i)
        m_batch[i].buffer = std::span(m_storage).subspan(i * bufferSize, bufferSize);
}

TIdListenerThread::~TIdListenerThread() {
    Join();
}

bool TIdListenerThread::Start() {
    std::optional<WakeSignal> wake = WakeSignal::make();
    if (!wake)
        return false;
    m_wake.emplace(std::move(*wake));
    try {
        m_thread = m_sockets.startThread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TIdListenerThread::Stop() {
    m_stopRequested.store(true, std::memory_order_release);
    // Should the signal get lost, the wait slice still ends the wait in time.
    if (m_wake)
        m_wake->raise();
}

void TIdListenerThread::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void TIdListenerThread::run() {
    std::array<WaitEntry, 2> waitSet{};
    waitSet[0] = {m_socket, POLLIN, 0};
    waitSet[1] = {m_wake->handle(), POLLIN, 0};
    // After a batch the socket is read again at once: in a burst the next datagrams are already
    // there. Only a read that finds nothing sends the thread back into the wait.
    bool burst = false;
    unsigned failuresInARow = 0;
    while (!m_stopRequested.load(std::memory_order_acquire)) {
        try {
            if (!burst) {
                waitSet[0].revents = waitSet[1].revents = 0;
                const int ready = m_sockets.wait(waitSet, waitSliceMilliseconds);
                const int waitError = lastSocketError();
                if (m_stopRequested.load(std::memory_order_acquire))
                    break;
                if (ready < 0 && waitError != socketerror::interrupted) {
                    handOverFailure(std::make_exception_ptr(
                        EIdSocketError(waitError, "cannot wait for datagrams")));
                    pauseAfterFailure(++failuresInARow);
                    continue;
                }
                if (ready <= 0 || waitSet[0].revents == 0)
                    continue;
            }
            const int count = readBatch();
            if (count < 0) {
                burst = false;
                pauseAfterFailure(++failuresInARow);
                continue;
            }
            if (count > 0) {
                failuresInARow = 0;
                handOverBatch(static_cast<std::size_t>(count),
                              burst || static_cast<std::size_t>(count) == m_batch.size());
            }
            burst = count > 0;
        } catch (...) {
            // Only building a message can get here (out of memory); drop it and go on receiving,
            // after the pause for one more failure, which allocates nothing.
            burst = false;
            pauseAfterFailure(++failuresInARow);
        }
    }
    m_finished.store(true, std::memory_order_release);
    m_handOver.interruptService();
}

// Reads the datagrams waiting now into m_batch; how many, 0 when none was waiting, -1 when the
// read failed (the failure has then been handed over). A datagram too large for the buffer
// still left the socket, so it counts as read and not as a failure of the socket.
int TIdListenerThread::readBatch() {
    const int count = m_sockets.receiveBatch(m_socket, m_batch);
    if (count >= 0)
        return count;
    const int error = lastSocketError();
    if (socketerror::isNothingWaiting(error))
        return 0;
    handOverFailure(std::make_exception_ptr(EIdSocketError(error, "cannot receive a datagram")));
    return -1;
}

// Waits out the pause for this many failures in a row on the wake event alone, so that Stop()
// still ends it at once.
void TIdListenerThread::pauseAfterFailure(unsigned failuresInARow) {
    const int delay = receiveRetryDelayMilliseconds(failuresInARow);
    if (delay <= 0)
        return;
    WaitEntry wake{m_wake->handle(), POLLIN, 0};
    m_sockets.wait(std::span(&wake, 1), delay);
}

void TIdListenerThread::handOverBatch(std::size_t count, bool burst) {
    const std::span<const ReceivedDatagram> batch = std::span(m_batch).first(count);
    m_handOver.call([this, batch] { m_onBatch(*this, batch); },
                    burst ? HandOver::Pace::Burst : HandOver::Pace::Trickle);
}

void TIdListenerThread::handOverFailure(const std::exception_ptr& failure) {
    m_handOver.call([this, &failure] { m_onFailure(*this, failure); }, HandOver::Pace::Trickle);
}

} // namespace netlocus
