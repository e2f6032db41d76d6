// The seam between the endpoint and the system's socket calls. The program uses the POSIX
// implementation; tests put a wrapper around it to inject the rare faults (no IPv6 family, a
// failing option, a short send, a thread that cannot start) and run everything else for real.
//
// Each call is the thin system call it names: it returns what the system returns and leaves the
// system's error in errno, so a wrapper injects a fault by setting errno and returning -1. The
// endpoint turns errno into a message in one place (systemerror.h).
#pragma once

#include "hostaddresses.h"

#include <cstdint>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <span>
#include <sys/socket.h>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace netlocus {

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
    // Sends one datagram to `to`; a non-zero `interfaceIndex` sends it out of that interface
    // (IP_PKTINFO), whatever the routing table says.
    virtual ssize_t sendTo(int socket, std::span<const std::uint8_t> datagram,
                           const sockaddr_in& to, unsigned interfaceIndex);
    // poll(): waits up to `timeoutMilliseconds` for any of `sockets` to become ready.
    virtual int wait(std::span<pollfd> sockets, int timeoutMilliseconds);
    // Reads one datagram into `buffer` and returns its real length, which is larger than the
    // buffer when the datagram did not fit (MSG_TRUNC); `sender` receives its source address and
    // `arrivalInterface` the index of the interface it came in on (0 when the system did not say;
    // the socket needs IP_PKTINFO or IPV6_RECVPKTINFO switched on). Never blocks: -1 with EAGAIN
    // when no datagram is waiting.
    virtual ssize_t receive(int socket, std::span<std::uint8_t> buffer, sockaddr_storage& sender,
                            unsigned& arrivalInterface);
    virtual int close(int socket);
    // The indexes of the IPv4 interfaces that are up and can broadcast; -1 on failure.
    virtual int broadcastInterfaces(std::vector<unsigned>& indexes);
    // This host's own IPv4 and IPv6 addresses and its loopback interfaces; -1 on failure.
    virtual int hostAddresses(HostAddresses& host);
    // Starts a thread running `body`; throws std::system_error when the system cannot start one.
    virtual std::thread startThread(std::function<void()> body);
};

// The real socket layer.
SocketApi& posixSocketApi();

} // namespace netlocus
