// The seam between the endpoint and the system's socket calls. The program uses the POSIX
// implementation; tests put a wrapper around it to inject the rare faults (no IPv6 family, a
// failing option, a short send, a thread that cannot start) and run everything else for real.
//
// Each call is the thin system call it names: it returns what the system returns and leaves the
// system's error in errno, so a wrapper injects a fault by setting errno and returning -1. The
// endpoint turns errno into an EIdSocketError, which carries the system's text.
#pragma once

#include "hostaddresses.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <span>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace netlocus {

// One datagram as the socket layer delivered it. The caller points `buffer` at room for its bytes;
// receiveBatch() fills in the rest.
struct ReceivedDatagram {
    std::span<std::uint8_t> buffer;
    std::size_t length = 0; // its real length: larger than `buffer` when it did not fit
    sockaddr_storage sender{};
    unsigned interfaceIndex = 0; // the interface it arrived on; 0 when the system did not say
};

// The most datagrams one receiveBatch() reads.
inline constexpr std::size_t receiveBatchLimit = 64;

// One IPv4 address of a network interface, as the system lists it; also names the interface and
// source address that a broadcast leaves by.
struct NetworkInterface {
    std::string name;
    unsigned index = 0;
    unsigned flags = 0; // IFF_UP, IFF_RUNNING, IFF_BROADCAST, IFF_LOOPBACK ...
    in_addr address{};
};

class SocketApi {
public:
    SocketApi() = default;
    virtual ~SocketApi() = default;
    SocketApi(const SocketApi&) = delete;
    SocketApi& operator=(const SocketApi&) = delete;

    // A blocking UDP socket of `family` (AF_INET or AF_INET6), closed on exec so that a program
    // started from ours (the browser) never inherits the discovery port.
    virtual int create(int family);
    // setsockopt() with an int value.
    virtual int setOption(int socket, int level, int name, int value);
    virtual int bind(int socket, const sockaddr* address, socklen_t length);
    // Sends one datagram to `to`: by the routing table when `through` is null, otherwise out of
    // that interface and from its address (IP_PKTINFO), whatever the routing table says.
    virtual ssize_t sendTo(int socket, std::span<const std::uint8_t> datagram,
                           const sockaddr_in& to, const NetworkInterface* through);
    // poll(): waits up to `timeoutMilliseconds` for any of `sockets` to become ready.
    virtual int wait(std::span<pollfd> sockets, int timeoutMilliseconds);
    // recvmmsg(): reads the datagrams already waiting, at most `datagrams.size()` and at most
    // receiveBatchLimit, in the order they arrived, and returns how many it read. The arrival
    // interface comes from the socket's IP_PKTINFO or IPV6_RECVPKTINFO, when that is switched on.
    // Never blocks: -1 with EAGAIN when no datagram is waiting.
    virtual int receiveBatch(int socket, std::span<ReceivedDatagram> datagrams);
    virtual int close(int socket);
    // Every IPv4 address of every interface, in the system's order (getifaddrs()); -1 on failure.
    virtual int interfaceAddresses(std::vector<NetworkInterface>& addresses);
    // This host's own IPv4 and IPv6 addresses and its loopback interfaces; -1 on failure.
    virtual int hostAddresses(HostAddresses& host);
    // Starts a thread running `body`; throws std::system_error when the system cannot start one.
    virtual std::thread startThread(std::function<void()> body);
};

// The real socket layer.
SocketApi& posixSocketApi();

} // namespace netlocus
