#include "listenerthread.h"

#include "exceptionclass.h"
#include "handover.h"
#include "retrydelay.h"
#include "senderaddress.h"
#include "udpserver.h"

#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <span>
#include <utility>

namespace netlocus {

namespace {

// The longest single wait; a stop request also wakes the wait at once through the wake signal.
constexpr int waitSliceMilliseconds = 1000;

// Names the datagram's real size where the system told it (POSIX does; Winsock only says that it
// did not fit).
std::string oversizeText(const ReceivedDatagram& datagram) {
    const std::string buffer = std::to_string(datagram.buffer.size());
    return datagram.length > datagram.buffer.size()
               ? "cannot receive a datagram of " + std::to_string(datagram.length) +
                     " bytes into a buffer of " + buffer
               : "cannot receive a datagram larger than its buffer of " + buffer + " bytes";
}

} // namespace

TIdListenerThread::TIdListenerThread(TIdUDPServer& server, TIdSocketHandle& binding,
                                     HandOver& handOver, SocketApi& sockets, std::size_t bufferSize)
    : m_server(server)
    , m_binding(binding)
    , m_handOver(handOver)
    , m_sockets(sockets)
    , m_bufferSize(bufferSize)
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
    waitSet[0] = {m_binding.Handle, POLLIN, 0};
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
// read failed (the failure has then gone to the error event). A datagram too large for the buffer
// still left the socket, so it counts as read and not as a failure of the socket.
int TIdListenerThread::readBatch() {
    const int count = m_sockets.receiveBatch(m_binding.Handle, m_batch);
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
    m_handOver.call([this, count] { runBatch(count); },
                    burst ? HandOver::Pace::Burst : HandOver::Pace::Trickle);
}

void TIdListenerThread::handOverFailure(const std::exception_ptr& failure) {
    m_handOver.call([this, &failure] { raiseError(failure); }, HandOver::Pace::Trickle);
}

void TIdListenerThread::runBatch(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        try {
            runDatagram(m_batch[i]);
        } catch (...) {
            raiseError(std::current_exception());
        }
    }
}

// Every datagram of a batch passes here, on the UI thread, just before its event. From a sender
// that cannot be a device, not even the error event of a datagram too large is left behind.
void TIdListenerThread::runDatagram(const ReceivedDatagram& datagram) {
    if (!m_server.AdmitsSender(datagram.sender, datagram.interfaceIndex))
        return;
    if (m_server.AdmitDatagram && !m_server.AdmitDatagram(datagram, m_binding))
        return;
    if (datagram.truncated) {
        raiseError(std::make_exception_ptr(
            EIdSocketError(socketerror::messageTooLong, oversizeText(datagram))));
        return;
    }
    recordSender(datagram.sender);
    m_server.DoUDPRead(this, datagram.buffer.first(datagram.length), m_binding,
                       datagram.interfaceIndex);
}

void TIdListenerThread::recordSender(const sockaddr_storage& sender) {
    if (sender.ss_family == AF_INET6) {
        sockaddr_in6 address;
        std::memcpy(&address, &sender, sizeof address);
        m_binding.PeerIP = senderAddressText(address.sin6_addr);
        m_binding.PeerPort = ntohs(address.sin6_port);
        m_binding.IPVersion = TIdIPVersion::Id_IPv6;
    } else {
        sockaddr_in address;
        std::memcpy(&address, &sender, sizeof address);
        m_binding.PeerIP = senderAddressText(address.sin_addr);
        m_binding.PeerPort = ntohs(address.sin_port);
        m_binding.IPVersion = TIdIPVersion::Id_IPv4;
    }
}

// The error event for `failure`, on the UI thread.
void TIdListenerThread::raiseError(const std::exception_ptr& failure) {
    try {
        std::string message;
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            message = error.what();
        } catch (...) {
        }
        m_server.DoUDPException(this, m_binding, message,
                                exceptionClass(failure, ClassNameForm::Qualified));
    } catch (...) {
        // A failing error handler has nowhere left to report to; receiving goes on.
    }
}

} // namespace netlocus
