// The socket calls that the endpoint makes on every system: create, set up, bind, send, wait,
// receive in batches, close. Each is the thin system call it names, POSIX or Winsock as the
// build chooses: it returns what the system returns and leaves the system's error where
// lastSocketError() reads it, so a test's wrapper injects a fault by calling setLastSocketError()
// and returning failure. Listing the interfaces, reading the host's addresses, starting threads
// and the calls that only one system has (systemsocketcalls_posix.h) are the other parts of the
// SocketApi seam, each in its own header.
#pragma once

#include "discovery/sockets/receiveddatagram.h"
#include "discovery/sockets/socketplatform.h"

#include <cstdint>
#include <span>

namespace netlocus {

struct NetworkInterface;

class SocketCalls {
public:
    // A blocking UDP socket of `family` (AF_INET or AF_INET6), not inherited by the programs ours
    // starts (the browser must never hold the discovery port), or invalidSocket. On Windows an
    // ICMP port-unreachable no longer fails its next receive (SIO_UDP_CONNRESET off).
    virtual SocketHandle create(int family);
    // setsockopt() with an int value.
    virtual int setOption(SocketHandle socket, int level, int name, int value);
    // Keeps other programs off the port that `socket` binds next: address reuse off on POSIX,
    // SO_EXCLUSIVEADDRUSE on Windows, where otherwise a socket with SO_REUSEADDR could take the
    // port away. Through setOption(), so a wrapper's fault there reaches it.
    virtual int claimPortAlone(SocketHandle socket);
    virtual int bind(SocketHandle socket, const sockaddr* address, socklen_t length);
    // Sends one datagram to `to`: by the routing table when `through` is null, otherwise out of
    // that interface and from its address (IP_PKTINFO; IP_UNICAST_IF on Windows), whatever the
    // routing table says.
    virtual ssize_t sendTo(SocketHandle socket, std::span<const std::uint8_t> datagram,
                           const sockaddr_in& to, const NetworkInterface* through);
    // poll() or WSAPoll(): waits up to `timeoutMilliseconds` for any of `sockets` to become ready.
    virtual int wait(std::span<WaitEntry> sockets, int timeoutMilliseconds);
    // recvmmsg(), or WSARecvMsg() in turn: reads the datagrams already waiting, at most
    // `datagrams.size()` and at most receiveBatchLimit, in the order they arrived, and returns how
    // many it read. The arrival interface comes from the socket's IP_PKTINFO or IPV6_RECVPKTINFO,
    // when that is switched on. Never blocks: -1 with socketerror::wouldBlock when no datagram is
    // waiting.
    virtual int receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams);
    virtual int close(SocketHandle socket);

protected:
    // Only as a part of SocketApi.
    ~SocketCalls() = default;
};

} // namespace netlocus
