// A plain UDP socket for the other end of a test: a device in the harness's device namespace, or
// another program holding a port in the host namespace. It reports the destination address of
// what it receives, so a test can see that a probe went to 255.255.255.255. Failures throw
// std::system_error with the system's reason.
#pragma once

#include "discovery/protocol/probes.h"
#include "tests/support/waits.h"
#include "tools/devsim/udpsocket.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace netlocus::test {

class TestSocket {
public:
#ifndef _WIN32
    // Binds `address` (numeric IPv4 or IPv6; port 0 for any) in the device namespace. Linux
    // only: a Windows program under Wine has all its sockets where its Wine server runs.
    static TestSocket inDeviceNamespace(const std::string& address,
                                        std::uint16_t port = discoveryPort);
    // Binds `address` and `port` in the named namespace (the second device namespace ...).
    static TestSocket inNamespaceNamed(const std::string& networkNamespace,
                                       const std::string& address,
                                       std::uint16_t port = discoveryPort);
#endif
    // Binds the any-address of `family` (AF_INET or AF_INET6) here, as another program holding
    // the port would: IPv6 only, without address reuse.
    static TestSocket holding(int family, std::uint16_t port = discoveryPort);
    // Binds `address` and `port` here, in the calling thread's namespace.
    TestSocket(const std::string& address, std::uint16_t port);

    // Lets the socket send to broadcast addresses.
    void enableBroadcast();
    // Sends one datagram, whole.
    void sendTo(const std::string& address, std::uint16_t port,
                std::span<const std::uint8_t> datagram) const;
    void sendTo(const std::string& address, std::uint16_t port, std::string_view text) const;

    struct Datagram {
        std::vector<std::uint8_t> data;
        std::string sender;      // "192.0.2.1:2198" or "[2001:db8::1]:2198"
        std::string destination; // "255.255.255.255"

        std::string text() const { return {data.begin(), data.end()}; }
    };
    // The next datagram, or nothing if none arrives within `limit`.
    std::optional<Datagram> receive(std::chrono::milliseconds limit = waitCeiling()) const;

    // Lets go of the port before the object goes.
    void close() {
        m_socket.reset();
    }

private:
    TestSocket() = default;
    void open(const std::string& address, std::uint16_t port);

    std::optional<devsim::UdpSocket> m_socket;
};

} // namespace netlocus::test
