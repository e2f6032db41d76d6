#include "discovery/endpoint/listenerthread.h"

#include "discovery/endpoint/datagrambatch.h"
#include "discovery/endpoint/datagramrecipient.h"
#include "discovery/endpoint/retrydelay.h"
#include "discovery/endpoint/senderfilter.h"
#include "discovery/endpoint/sockethandle.h"
#include "discovery/endpoint/waitslice.h"
#include "discovery/sockets/socketexceptions.h"

#include <functional>
#include <string>
#include <utility>

namespace netlocus {

TIdListenerThread::TIdListenerThread(TIdSocketHandle& binding, HandOver& handOver,
                                     SocketApi& sockets, SenderFilter& senders,
                                     std::size_t bufferSize, DatagramRecipient& recipient)
    : m_binding(binding)
    , m_socket(binding.Handle)
    , m_handOver(handOver)
    , m_sockets(sockets)
    , m_senders(senders)
    , m_bufferSize(bufferSize)
    , m_recipient(recipient)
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
    m_lane.emplace(HandOver::Load{receiveBatchLimit, receiveBatchLimit * m_bufferSize}, *m_wake);
    try {
        m_thread = m_sockets.startThread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void TIdListenerThread::Stop() {
    m_stopRequested.store(true, std::memory_order_release);
    if (m_wake)
        wakeEveryWait();
}

void TIdListenerThread::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

void TIdListenerThread::run() {
    // After a full batch the socket is read again at once: more is waiting.
    bool full = false;
    unsigned failuresInARow = 0;
    while (!m_stopRequested.load(std::memory_order_acquire)) {
        try {
            if (!awaitRoom())
                break;
            const int count = awaitBatch(full);
            full = count == static_cast<int>(m_batch.size());
            if (count < 0) {
                pauseAfterFailure(++failuresInARow);
                continue;
            }
            if (count > 0) {
                failuresInARow = 0;
                postBatch(keepDeviceSenders(static_cast<std::size_t>(count)), full);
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

// Waits on the wake signal alone until the hand-over has room in this thread's lane for one more
// batch; false when the thread is told to stop meanwhile.
bool TIdListenerThread::awaitRoom() {
    while (!m_handOver.claimRoom(*m_lane)) {
        if (m_stopRequested.load(std::memory_order_acquire))
            return false;
        WaitEntry wake{m_wake->handle(), POLLIN, 0};
        m_sockets.wait(std::span(&wake, 1), waitSliceMilliseconds);
        if (m_stopRequested.load(std::memory_order_acquire))
            return false;
        m_wake->clear();
    }
    return true;
}

// What a receive call's result means: how many datagrams it read into m_batch, 0 when it read
// none, -1 when it failed (the failure has then been posted). A datagram too large for the buffer
// still left the socket, so it counts as read and not as a failure of the socket.
int TIdListenerThread::readCount(int received) {
    if (received >= 0)
        return received;
    const int error = lastSocketError();
    if (socketerror::isNothingWaiting(error))
        return 0;
    postFailure(error, "cannot receive a datagram");
    return -1;
}

// Moves the datagrams of the first `count` whose sender can be a device to the front, in arrival
// order, and says how many they are. From any other sender a datagram leaves no trace, not even
// the error event of one too large. Each record keeps its own buffer, so swapping moves both.
std::size_t TIdListenerThread::keepDeviceSenders(std::size_t count) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!m_senders.admits(m_batch[i].sender, m_batch[i].interfaceIndex))
            continue;
        if (kept != i)
            std::swap(m_batch[kept], m_batch[i]);
        ++kept;
    }
    return kept;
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

// A full batch is a burst: the UI thread is asked at once.
void TIdListenerThread::postBatch(std::size_t count, bool full) {
    if (count == 0)
        return;
    DatagramBatch batch{std::span(m_batch).first(count), m_bufferSize};
    const HandOver::Load load{count, batch.byteCount()};
    m_handOver.post(*m_lane,
                    std::bind_front(&DatagramRecipient::deliver, &m_recipient, std::ref(*this),
                                    std::ref(m_binding), std::move(batch)),
                    load, full ? HandOver::Pace::Burst : HandOver::Pace::Trickle);
}

// The exception is made on the UI thread from plain values: one made here would share its
// message's reference-counted text with the UI thread's reading of it.
void TIdListenerThread::postFailure(int error, const char* context) {
    m_handOver.post(*m_lane,
                    std::bind_front(&DatagramRecipient::failedToReceive, &m_recipient,
                                    std::ref(*this), std::ref(m_binding), error,
                                    std::string(context)),
                    {1, 0}, HandOver::Pace::Burst);
}

} // namespace netlocus
