// One datagram as the socket layer delivered it, and the most that one batch read delivers. Only
// the record: the calls that fill it are SocketCalls::receiveBatch() and
// AddressedDatagrams::receiveWithDestination().
#pragma once

#include "discovery/sockets/socketplatform.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace netlocus {

// The caller points `buffer` at room for its bytes; the receive fills in the rest.
struct ReceivedDatagram {
    std::span<std::uint8_t> buffer;
    std::size_t length = 0; // its real length where the system tells it, even when it did not fit
    bool truncated = false; // it did not fit into `buffer`
    sockaddr_storage sender{};
    unsigned interfaceIndex = 0; // the interface it arrived on; 0 when the system did not say
};

// The most datagrams one receiveBatch() reads.
inline constexpr std::size_t receiveBatchLimit = 64;

} // namespace netlocus
