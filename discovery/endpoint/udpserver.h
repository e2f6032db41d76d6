// The discovery endpoint: UDP port 2198 on every local IPv4 address and, where the system offers
// IPv6, on every IPv6 address; one receiving thread per socket; every datagram handed to the UI
// thread through a HandOver. Sending goes out of the IPv4 socket.
//
// Everything but the receiving itself happens on the UI thread: opening, sending, closing and
// both events. A receiving thread reads every datagram already waiting, drops those whose sender
// cannot be a device (senderfilter.h: they leave no trace) and posts the rest as one batch, a copy
// of its own; on the UI thread the endpoint takes each datagram of the batch in arrival order
// through the sender's record in the socket record and the read event; a datagram too large for
// the buffer, a read handler that fails and a failure of the thread itself go to the error event.
// The thread reads on while the UI thread handles what came before, up to the hand-over's bound
// on the read-ahead (handover.h); closing still handles every batch already read.
#pragma once

#include "discovery/endpoint/datagramrecipient.h"
#include "discovery/endpoint/senderfilter.h"
#include "discovery/endpoint/sockethandle.h"
#include "discovery/protocol/probes.h"
#include "discovery/sockets/socketexceptions.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus {

class HandOver;
class SocketApi;
class DatagramBatch;
class TIdListenerThread;
struct NetworkInterface;

class TIdUDPServer : private DatagramRecipient {
public:
    // AData is the datagram, exactly its length; it is valid only during the call.
    using TUDPReadEvent =
        std::function<void(TIdListenerThread* AThread, std::span<const std::uint8_t> AData,
                           TIdSocketHandle& ABinding)>;
    using TUDPExceptionEvent =
        std::function<void(TIdListenerThread* AThread, TIdSocketHandle& ABinding,
                           const std::string& AMessage, const std::string& AExceptionClass)>;

    TIdUDPServer(HandOver& handOver, SocketApi& sockets);
    // Closes the endpoint: stops and joins every receiving thread while serving its hand-overs.
    ~TIdUDPServer();
    TIdUDPServer(const TIdUDPServer&) = delete;
    TIdUDPServer& operator=(const TIdUDPServer&) = delete;

    std::uint16_t DefaultPort = discoveryPort;
    bool BroadcastEnabled = false;
    std::size_t BufferSize = 8192;
    TUDPReadEvent OnUDPRead;
    TUDPExceptionEvent OnUDPException;

    bool Active() const;
    // true opens the endpoint if it is closed (throws EIdCouldNotBindSocket or EIdSocketError on
    // failure, leaving it closed); false closes it.
    void SetActive(bool active);

    // Sends `text` as 7-bit ASCII ("?" above U+007F) in one datagram from the sending socket to
    // `port` of `address` (dotted decimal IPv4) by the routing table; an empty address is the
    // limited broadcast address 255.255.255.255. Throws EIdSocketError when the endpoint is
    // closed or the send fails.
    void Broadcast(std::u16string_view text, std::uint16_t port, std::string_view address = {});
    // Sends `text` the same way to `port` of 255.255.255.255, but out of each of `interfaces`
    // in turn, from its address. An interface whose send fails is skipped; the broadcast fails
    // only when it fails on every one, with the first failure's text. With no interfaces it is
    // Broadcast(text, port): one datagram by the routing table.
    void BroadcastThrough(std::u16string_view text, std::uint16_t port,
                          std::span<const NetworkInterface> interfaces);

    SocketApi& Sockets() const { return m_sockets; }
    const std::vector<std::unique_ptr<TIdSocketHandle>>& Bindings() const;

private:
    void listSockets();
    void open();
    void openSocket(TIdSocketHandle& binding);
    void bindToAnyAddress(const TIdSocketHandle& binding);
    void startThreads();
    void enableBroadcast();
    void close();
    void closeSockets();
    void withBroadcastPermission(const std::string& destination, const std::function<void()>& send);

    // On the UI thread, inside the hand-over of `thread`, which receives on `binding`.
    void deliver(TIdListenerThread& thread, TIdSocketHandle& binding,
                 const DatagramBatch& batch) noexcept override;
    void failedToReceive(TIdListenerThread& thread, TIdSocketHandle& binding, int error,
                         const std::string& context) noexcept override;
    void raiseError(TIdListenerThread& thread, TIdSocketHandle& binding,
                    const std::exception_ptr& failure);

    HandOver& m_handOver;
    SocketApi& m_sockets;
    std::vector<std::unique_ptr<TIdSocketHandle>> m_bindings;
    std::vector<std::unique_ptr<TIdListenerThread>> m_threads;
    TIdSocketHandle* m_sendingSocket = nullptr; // set exactly while the endpoint is open
    SenderFilter m_senders;
};

} // namespace netlocus
