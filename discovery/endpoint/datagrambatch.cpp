#include "discovery/endpoint/datagrambatch.h"

namespace netlocus {

DatagramBatch::DatagramBatch(std::span<const ReceivedDatagram> read, std::size_t bufferSize)
    : m_bufferSize(bufferSize) {
    std::size_t total = 0;
    for (const ReceivedDatagram& datagram : read)
        total += datagram.truncated ? 0 : datagram.length;
    m_bytes.reserve(total);
    m_datagrams.reserve(read.size());
    for (const ReceivedDatagram& datagram : read) {
        const std::size_t kept = datagram.truncated ? 0 : datagram.length;
        m_datagrams.push_back({m_bytes.size(), datagram.length, datagram.truncated, datagram.sender,
                               datagram.interfaceIndex});
        const auto from = datagram.buffer.begin();
        m_bytes.insert(m_bytes.end(), from, from + static_cast<std::ptrdiff_t>(kept));
    }
}

std::span<const std::uint8_t> DatagramBatch::bytes(const Datagram& datagram) const {
    if (datagram.truncated)
        return {};
    return std::span(m_bytes).subspan(datagram.offset, datagram.length);
}

} // namespace netlocus
