// Reads this host's own IPv4 and IPv6 addresses and its loopback interfaces from the system, into
// the HostAddresses that the sender check judges by. It reads; judging is checkSender()'s.
#pragma once

#include "discovery/sockets/hostaddresses.h"

namespace netlocus {

class HostAddressReader {
public:
    // -1 on failure.
    virtual int hostAddresses(HostAddresses& host);

protected:
    // Only as a part of SocketApi.
    ~HostAddressReader() = default;
};

} // namespace netlocus
