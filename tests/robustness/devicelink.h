// The far side of the test network for tests that run the window in-process: a socket in the
// device namespace that hears the probes, replies sent from chosen device addresses, a foreign
// holder of the discovery port on the host, and changes to the host's link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace netlocus::test {

// An open UDP socket, closed with the object.
class Socket {
public:
    explicit Socket(int descriptor = -1)
        : m_descriptor(descriptor) {}
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int descriptor() const { return m_descriptor; }
    void close();

private:
    int m_descriptor;
};

enum class Family { IPv4, IPv6 };

// Binds port 2198 on the any-address of `family` in this namespace, as another program would
// (IPv6 only, without address reuse). Throws std::system_error when the port is taken.
Socket holdDiscoveryPort(Family family);

// True when this namespace's port 2198 of `family` can be bound right now.
bool discoveryPortFree(Family family);

class DeviceLink {
public:
    // Listens on 0.0.0.0:2198 in the device namespace, where the host's probes arrive.
    DeviceLink();

    // Every datagram that reached the device side's port 2198 since the last call, in order.
    // It sends a marker from the host to the device side and reads up to it: the marker travels
    // behind anything the host sent before, so no waiting on a clock decides what was sent.
    std::vector<std::string> probesSoFar();

    // Sends `bytes` to the host's port 2198 from `deviceAddress` (IPv4 or IPv6 text, one of the
    // device namespace's addresses).
    void sendReply(std::string_view deviceAddress, std::string_view bytes);

private:
    Socket m_listener;
};

// Bytes waiting in the receive queues of this namespace's port 2198 sockets (both families).
long discoveryQueueBytes();

// Runs a shell command in this (the host) namespace; throws std::runtime_error when it fails.
void runCommand(const std::string& command);

// Takes the host's link to the devices down, and with it every route and broadcast-capable
// interface but loopback; brings it back as the harness made it (link, default route and the IPv6
// address, which Linux drops with the link) when restored or destroyed.
class HostLinkDown {
public:
    HostLinkDown();
    ~HostLinkDown();
    HostLinkDown(const HostLinkDown&) = delete;
    HostLinkDown& operator=(const HostLinkDown&) = delete;

    void restore();

private:
    bool m_down = false;
};

} // namespace netlocus::test
