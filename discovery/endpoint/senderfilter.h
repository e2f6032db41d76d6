// Whether a datagram's sender can be a device (sendercheck.h), judged as the receiving threads
// read, on a snapshot of this host's own addresses: taken at the endpoint's open and again when
// older than a second, since addresses come and go with DHCP and IPv6 privacy addresses. One
// filter serves every receiving thread of the endpoint, so the host is read at most once a second.
#pragma once

#include "discovery/sockets/hostaddresses.h"
#include "discovery/sockets/socketplatform.h"

#include <chrono>
#include <mutex>

namespace netlocus {

class SocketApi;

class SenderFilter {
public:
    explicit SenderFilter(SocketApi& sockets);

    // Takes the snapshot now.
    void refresh();
    // From any thread: true when a datagram from `sender` that arrived on `arrivalInterface` may
    // come from a device; the snapshot is taken afresh first when it is older than a second.
    bool admits(const sockaddr_storage& sender, unsigned arrivalInterface);

private:
    void refreshLocked(std::chrono::steady_clock::time_point now);

    SocketApi& m_sockets;
    std::mutex m_mutex; // guards the two below
    HostAddresses m_hostAddresses;
    std::chrono::steady_clock::time_point m_taken{};
};

} // namespace netlocus
