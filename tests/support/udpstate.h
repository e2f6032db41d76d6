// What this network namespace's kernel knows about UDP: its counters for both families, the bytes
// queued at a port, and whether a port can be bound. Read from /proc, which shows the namespace of
// the process.
#pragma once

#include "discovery/protocol/probes.h"

#include <cstdint>
#include <string_view>

namespace netlocus::test {

// A counter of the Udp: line in /proc/net/snmp plus its Udp6 twin in /proc/net/snmp6
// ("InDatagrams" adds Udp6InDatagrams).
long udpCounter(std::string_view name);

// Datagrams dropped for want of receive buffer space, IPv4 and IPv6.
long receiveBufferErrors();

// Bytes waiting in the receive queues of every socket bound to `port`, both families.
long queuedBytes(std::uint16_t port = discoveryPort);

// True when a fresh socket of `family` (AF_INET or AF_INET6) can bind the any-address on `port`
// right now, as another program would: IPv6 only, without address reuse.
bool portIsFree(int family, std::uint16_t port = discoveryPort);

} // namespace netlocus::test
