// The seam between the endpoint and the system's socket calls. The program uses the POSIX
// implementation; tests put a wrapper around it to inject the rare faults (no IPv6 family, a
// failing option, a short send, a thread that cannot start) and run everything else for real.
//
// Each call is the thin system call it names: it returns what the system returns and leaves the
// system's error where lastSocketError() reads it, so a wrapper injects a fault by calling
// setLastSocketError() and returning failure. The endpoint turns that error into an
// EIdSocketError, which carries the system's text. POSIX or Winsock is chosen at build time.
#pragma once

#include "hostaddresses.h"
#include "socketplatform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace netlocus {

// One datagram as the socket layer delivered it. The caller points `buffer` at room for its bytes;
// receiveBatch() fills in the rest.
struct ReceivedDatagram {
    std::span<std::uint8_t> buffer;
    std::size_t length = 0; // its real length where the system tells it, even when it did not fit
    bool truncated = false; // it did not fit into `buffer`
    sockaddr_storage sender{};
    unsigned interfaceIndex = 0; // the interface it arrived on; 0 when the system did not say
};

// The most datagrams one receiveBatch() reads.
inline constexpr std::size_t receiveBatchLimit = 64;

// What the system says of an interface, in the same terms on every platform.
enum InterfaceFlag : unsigned {
    interfaceUp = 1U << 0,
    interfaceRunning = 1U << 1, // it has a carrier
    interfaceBroadcast = 1U << 2,
    interfaceLoopback = 1U << 3,
    interfacePointToPoint = 1U << 4,
    interfaceMulticast = 1U << 5,
};

// One IPv4 address of a network interface, as the system lists it; also names the interface and
// source address that a broadcast leaves by.
struct NetworkInterface {
    std::string name;
    unsigned index = 0;
    unsigned flags = 0; // InterfaceFlag values
    in_addr address{};
};

// One interface as the system lists it, whether it has an address or not.
struct InterfaceLink {
    std::string name;
    unsigned flags = 0; // InterfaceFlag values
};

class SocketApi {
public:
    SocketApi() = default;
    virtual ~SocketApi() = default;
    SocketApi(const SocketApi&) = delete;
    SocketApi& operator=(const SocketApi&) = delete;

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
    // For a socket that stands for several hosts, as the device simulator's does: sends one
    // datagram to `to` (IPv4 or IPv6) from `source`, an address of this host, whatever address
    // the socket is bound to (IP_PKTINFO or IPV6_PKTINFO); from the address that the routing
    // table picks when `source` is null.
    virtual ssize_t sendFrom(SocketHandle socket, std::span<const std::uint8_t> datagram,
                             const sockaddr_storage& to, const sockaddr_storage* source);
    // Reads one datagram as receiveBatch() reads each, waiting for it, and the address it was
    // sent to into `destination` (AF_UNSPEC unless the socket's IP_PKTINFO or IPV6_RECVPKTINFO
    // is switched on); 0, or -1 on failure.
    virtual int receiveWithDestination(SocketHandle socket, ReceivedDatagram& datagram,
                                       sockaddr_storage& destination);
    virtual int close(SocketHandle socket);
    // Every IPv4 address of every interface, in the system's order (getifaddrs() or
    // GetAdaptersAddresses()); -1 on failure.
    virtual int interfaceAddresses(std::vector<NetworkInterface>& addresses);
    // Every interface once, with or without an address, in the system's order; -1 on failure.
    // Windows lists none: it gives a link without a DHCP server a link-local address by itself,
    // so there every plugged-in link has an address.
    virtual int interfaceLinks(std::vector<InterfaceLink>& links);
    // This host's own IPv4 and IPv6 addresses and its loopback interfaces; -1 on failure.
    virtual int hostAddresses(HostAddresses& host);
    // Starts a thread running `body`; throws std::system_error when the system cannot start one.
    virtual std::thread startThread(std::function<void()> body);
};

// The real socket layer of this system.
SocketApi& systemSocketApi();

} // namespace netlocus
