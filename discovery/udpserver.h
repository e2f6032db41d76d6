// The discovery endpoint: UDP port 2198 on every local IPv4 address and, where the system offers
// IPv6, on every IPv6 address; one receiving thread per socket; every datagram handed to the UI
// thread through a HandOver. Sending goes out of the IPv4 socket.
//
// Everything but the receiving itself happens on the UI thread: opening, sending, closing and
// both events. The events run inside HandOver::call(), so the receiving thread that read a
// datagram waits until its event has run, and reads its next datagram only after that.
#pragma once

#include "repeatedreplyfilter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus {

class HandOver;
class SocketApi;
class TIdListenerThread;
struct NetworkInterface;

enum class TIdIPVersion { Id_IPv4, Id_IPv6 };

// A socket-layer failure, with the system's text in what().
class EIdSocketError : public std::runtime_error {
public:
    EIdSocketError(int error, const std::string& what);
    int LastError() const { return m_error; }

private:
    int m_error;
};

// The one failure that a search swallows: a socket of the endpoint could not be bound.
class EIdCouldNotBindSocket : public EIdSocketError {
public:
    using EIdSocketError::EIdSocketError;
};

// The record of one socket of the endpoint. PeerIP, PeerPort and IPVersion describe the sender of
// the datagram that this socket received last; its receiving thread writes them just before each
// hand-over, and the handler reads them during it.
struct TIdSocketHandle {
    TIdIPVersion IPVersion = TIdIPVersion::Id_IPv4;
    std::string IP;         // local address: "0.0.0.0" or "::"
    std::uint16_t Port = 0; // local port
    int Handle = -1;        // the socket; -1 while closed
    bool BroadcastEnabled = false;
    std::u16string PeerIP; // sender address text, "192.0.2.15" or "2001:DB8:0:0:0:0:0:2"
    std::uint16_t PeerPort = 0;
};

class TIdUDPServer {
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

    std::uint16_t DefaultPort = 2198;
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

    // Delivers one received datagram to OnUDPRead, on the UI thread, unless it repeats a reply
    // that came in on another interface since ForgetEarlierReplies() (RepeatedReplyFilter).
    // `arrivalInterface` is the interface index it came in by, 0 when not known.
    void DoUDPRead(TIdListenerThread* AThread, std::span<const std::uint8_t> AData,
                   TIdSocketHandle& ABinding, unsigned arrivalInterface);
    // A new search begins: the replies of the earlier ones are no longer repeats. UI thread.
    void ForgetEarlierReplies();

    SocketApi& Sockets() const { return m_sockets; }
    const std::vector<std::unique_ptr<TIdSocketHandle>>& Bindings() const;

private:
    void listSockets();
    void open();
    void close();
    void closeSockets();
    void withBroadcastPermission(const std::string& destination, const std::function<void()>& send);

    HandOver& m_handOver;
    SocketApi& m_sockets;
    std::vector<std::unique_ptr<TIdSocketHandle>> m_bindings;
    std::vector<std::unique_ptr<TIdListenerThread>> m_threads;
    TIdSocketHandle* m_sendingSocket = nullptr; // set exactly while the endpoint is open
    RepeatedReplyFilter m_repeats;
};

} // namespace netlocus
