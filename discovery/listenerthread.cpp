#include "listenerthread.h"

#include "retrydelay.h"
#include "socketexceptions.h"
#include "waitslice.h"

#include <algorithm>
#include <array>
#include <utility>

namespace netlocus {

TIdListenerThread::TIdListenerThread(SocketHandle socket, HandOver& handOver, SocketApi& sockets,
                                     std::size_t bufferSize, BatchHandler onBatch,
                                     FailureHandler onFailure)
    : m_socket(socket)
    , m_handOver(handOver)
    , m_sockets(sockets)
    , m_bufferSize(bufferSize)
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
    // After a full batch the socket is read again at once: more is waiting. After any other read
    // the socket was empty a moment ago, and the wait says when it is not.
    bool full = false;
    unsigned failuresInARow = 0;
    while (!m_stopRequested.load(std::memory_order_acquire)) {
        try {
            if (!awaitRoom())
                break;
            if (!full) {
                waitSet[0].revents = waitSet[1].revents = 0;
                const int ready = m_sockets.wait(waitSet, waitTimeout());
                const int waitError = lastSocketError();
                if (m_stopRequested.load(std::memory_order_acquire))
                    break;
                askForUiIfDue();
                // Room made after the wait for it had ended; the stop request was looked at.
                if (ready > 0 && waitSet[1].revents != 0)
                    m_wake->clear();
                if (ready < 0 && waitError != socketerror::interrupted) {
                    postFailure(waitError, "cannot wait for datagrams");
                    pauseAfterFailure(++failuresInARow);
                    continue;
                }
                if (ready <= 0 || waitSet[0].revents == 0)
                    continue;
            }
            const int count = readBatch();
            full = count == static_cast<int>(m_batch.size());
            if (count < 0) {
                pauseAfterFailure(++failuresInARow);
                continue;
            }
            if (count > 0) {
                failuresInARow = 0;
                postBatch(static_cast<std::size_t>(count), full);
            }
        } catch (...) {
            // Only copying a batch or building a message can get here (out of memory); drop it and
            // go on receiving, after the pause for one more failure, which allocates nothing.
            full = false;
            pauseAfterFailure(++failuresInARow);
        }
    }
    m_finished.store(true, std::memory_order_release);
    m_handOver.interruptService();
}

// Waits on the wake signal alone until the UI thread has run enough of what was posted for one
// more batch; false when the thread is told to stop meanwhile.
bool TIdListenerThread::awaitRoom() {
    for (;;) {
        {
            const std::lock_guard lock(m_queueMutex);
            if (hasRoom())
                return true;
            m_waitingForRoom = true;
        }
        if (m_stopRequested.load(std::memory_order_acquire))
            return false;
        WaitEntry wake{m_wake->handle(), POLLIN, 0};
        m_sockets.wait(std::span(&wake, 1), waitSliceMilliseconds);
        if (m_stopRequested.load(std::memory_order_acquire))
            return false;
        m_wake->clear();
    }
}

// Room for one more batch of the largest kind; an empty queue takes any batch.
bool TIdListenerThread::hasRoom() const {
    return m_queuedDatagrams == 0 ||
           (m_queuedDatagrams + receiveBatchLimit <= readAheadDatagrams &&
            m_queuedBytes + receiveBatchLimit * m_bufferSize <= readAheadBytes);
}

// Reads the datagrams waiting now into m_batch; how many, 0 when none was waiting, -1 when the
// read failed (the failure has then been posted). A datagram too large for the buffer still left
// the socket, so it counts as read and not as a failure of the socket.
int TIdListenerThread::readBatch() {
    const int count = m_sockets.receiveBatch(m_socket, m_batch);
    if (count >= 0)
        return count;
    const int error = lastSocketError();
    if (socketerror::isNothingWaiting(error))
        return 0;
    postFailure(error, "cannot receive a datagram");
    return -1;
}

// Waits out the pause for this many failures in a row on the wake signal alone, so that Stop()
// still ends it at once.
void TIdListenerThread::pauseAfterFailure(unsigned failuresInARow) {
    const int delay = receiveRetryDelayMilliseconds(failuresInARow);
    if (delay <= 0)
        return;
    WaitEntry wake{m_wake->handle(), POLLIN, 0};
    m_sockets.wait(std::span(&wake, 1), delay);
}

// The wait slice, or less when the UI thread's wake-up falls due sooner.
int TIdListenerThread::waitTimeout() const {
    if (!m_wakeDue)
        return waitSliceMilliseconds;
    const auto left = *m_wakeDue - HandOver::Clock::now();
    if (left <= HandOver::Clock::duration::zero())
        return 0;
    const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<decltype(milliseconds)>(milliseconds, waitSliceMilliseconds));
}

void TIdListenerThread::askForUiIfDue() {
    if (m_wakeDue && HandOver::Clock::now() >= *m_wakeDue) {
        m_wakeDue.reset();
        m_handOver.wakeIfDue();
    }
}

// A full batch, or one that leaves many waiting, is a burst: the UI thread is asked at once.
void TIdListenerThread::postBatch(std::size_t count, bool full) {
    DatagramBatch batch{std::span(m_batch).first(count), m_bufferSize};
    const std::size_t bytes = batch.byteCount();
    bool crowded = false;
    {
        const std::lock_guard lock(m_queueMutex);
        crowded = m_queuedDatagrams + count >= receiveBatchLimit;
    }
    post([this, batch = std::move(batch)] { m_onBatch(*this, batch); }, count, bytes,
         full || crowded ? HandOver::Pace::Burst : HandOver::Pace::Trickle);
}

// The exception is made on the UI thread from plain values: one made here would share its
// message's reference-counted text with the UI thread's reading of it.
void TIdListenerThread::postFailure(int error, const char* context) {
    post(
        [this, error, context = std::string(context)] {
            m_onFailure(*this, std::make_exception_ptr(EIdSocketError(error, context)));
        },
        1, 0, HandOver::Pace::Burst);
}

// Posts `call`, which holds this many datagrams and bytes, and counts them as queued until it
// has run.
void TIdListenerThread::post(std::function<void()> call, std::size_t datagrams, std::size_t bytes,
                             HandOver::Pace pace) {
    {
        const std::lock_guard lock(m_queueMutex);
        m_queuedDatagrams += datagrams;
        m_queuedBytes += bytes;
    }
    try {
        m_wakeDue = m_handOver.post(
            [this, call = std::move(call), datagrams, bytes] {
                call();
                release(datagrams, bytes);
            },
            pace);
    } catch (...) {
        release(datagrams, bytes);
        throw;
    }
}

// On the UI thread, once a call has run. A thread waiting for room is woken once the queue is
// down to half its bound, so that it then reads many batches before it may have to wait again.
void TIdListenerThread::release(std::size_t datagrams, std::size_t bytes) {
    bool wake = false;
    {
        const std::lock_guard lock(m_queueMutex);
        m_queuedDatagrams -= datagrams;
        m_queuedBytes -= bytes;
        if (m_waitingForRoom && m_queuedDatagrams <= readAheadDatagrams / 2 &&
            m_queuedBytes <= readAheadBytes / 2) {
            m_waitingForRoom = false;
            wake = true;
        }
    }
    if (wake)
        m_wake->raise();
}

} // namespace netlocus
