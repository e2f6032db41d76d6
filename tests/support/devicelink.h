// The far side of the test network for tests that run the window in-process: a socket in the
// device namespace that hears the probes, replies sent from chosen device addresses, and changes
// to the host's link.
#pragma once

#include "tests/support/testsocket.h"

#include <string>
#include <string_view>
#include <vector>

namespace netlocus::test {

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
    TestSocket m_listener;
};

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
