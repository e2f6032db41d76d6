// The discovery endpoint: UDP port 2198 on every local IPv4 address and, where the system offers
// IPv6, on every IPv6 address; one receiving thread per socket; every datagram handed to the UI
// thread through a HandOver. Sending goes out of the IPv4 socket.
//
// Everything but the receiving itself happens on the UI thread: opening, sending, closing and
// both events. The events run inside HandOver::call(), so the receiving thread that read a
// datagram waits until its event has run, and reads its next datagram only after that.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
    // `port` of `address` (dotted decimal IPv4); an empty address is the limited broadcast
    // address 255.255.255.255. Where no route leads there (a LAN without a default gateway), the
    // datagram goes out of every IPv4 interface that can broadcast instead, and the send fails
    // only if it fails on all of them. Throws EIdSocketError when the endpoint is closed or the
    // send fails.
    void Broadcast(std::u16string_view text, std::uint16_t port, std::string_view address = {});

    const std::vector<std::unique_ptr<TIdSocketHandle>>& Bindings() const;

    // Runs the read or error event: what a receiving thread's hand-over does on the UI thread.
    void DoUDPRead(TIdListenerThread* AThread, std::span<const std::uint8_t> AData,
                   TIdSocketHandle& ABinding);
    void DoUDPException(TIdListenerThread* AThread, TIdSocketHandle& ABinding,
                        const std::string& AMessage, const std::string& AExceptionClass);

    // The events delivered since the endpoint was made, over every open and close; counted on the
    // UI thread as each runs, so that a test can reconcile what it sent with what was handed over.
    struct Deliveries {
        std::uint64_t reads = 0;
        std::map<std::string, std::uint64_t> errors; // by the failure's class
    };
    const Deliveries& Delivered() const { return m_delivered; }

private:
    void listSockets();
    void open();
    void close();
    void closeSockets();
    void sendBroadcastByInterfaces(std::span<const std::uint8_t> datagram, const sockaddr_in& to,
                                   int routeError);

    HandOver& m_handOver;
    SocketApi& m_sockets;
    std::vector<std::unique_ptr<TIdSocketHandle>> m_bindings;
    std::vector<std::unique_ptr<TIdListenerThread>> m_threads;
    TIdSocketHandle* m_sendingSocket = nullptr; // set exactly while the endpoint is open
    Deliveries m_delivered;
};

} // namespace netlocus
