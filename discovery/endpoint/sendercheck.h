// Decides whether a datagram's sender can be a device at all. An entry's web address is made of
// the sender, and anything on the link can forge a sender; so a datagram is dropped, before any
// handler sees it, when its sender is no host (the unspecified address, multicast, the limited
// broadcast address), or would lead a browser back to this machine although the datagram did not
// come from it (loopback, an IPv4-mapped or IPv4-compatible IPv6 address, this host's own
// addresses unless the datagram arrived over loopback). Link-local senders are kept.
//
// Pure: the address, how it arrived and the host's addresses in, the verdict out.
#pragma once

#include "discovery/sockets/hostaddresses.h"
#include "discovery/sockets/socketplatform.h"

namespace netlocus {

enum class Arrival { OverLoopback, FromNetwork };
enum class SenderVerdict { Keep, Drop };

SenderVerdict checkSender(const in_addr& sender, Arrival arrival, const HostAddresses& host);
SenderVerdict checkSender(const in6_addr& sender, Arrival arrival, const HostAddresses& host);
// Either of the above by the address's family; any other family is dropped.
SenderVerdict checkSender(const sockaddr_storage& sender, Arrival arrival,
                          const HostAddresses& host);

// How a datagram from `sender` that the system reports as received on `arrivalInterface` came
// in. For traffic between two of the host's own addresses Linux reports the interface that holds
// the address, not loopback. An IPv4 datagram from one of the host's own addresses still came from
// the host itself: Linux refuses such a source on every other interface as a martian (unless
// accept_local is switched on). IPv6 has no such refusal, so there only a loopback interface
// counts, and a forged own IPv6 sender cannot pass for a local one.
Arrival arrivalOf(const sockaddr_storage& sender, unsigned arrivalInterface,
                  const HostAddresses& host);

} // namespace netlocus
