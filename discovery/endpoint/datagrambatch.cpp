/*
 * Copies one read's datagrams into a single byte vector and gives each record a span into it. The
 * copy constructor rebases those spans onto its own vector, and copy assignment builds a copy and
 * moves it in.
 */
#include "discovery/endpoint/datagrambatch.h"

#include <utility>

namespace netlocus {

DatagramBatch::DatagramBatch(std::span<const ReceivedDatagram> read, std::size_t bufferSize)
    : m_bufferSize(bufferSize) {
    std::size_t total = 0;
    for (const ReceivedDatagram& datagram : read)
        total += datagram.truncated ? 0 : datagram.length;
    // Reserved in full, so that no insert below moves the bytes the spans point at.
    m_bytes.reserve(total);
    m_datagrams.reserve(read.size());
    for (const ReceivedDatagram& datagram : read) {
        const std::size_t kept = datagram.truncated ? 0 : datagram.length;
        const std::size_t offset = m_bytes.size();
        const auto from = datagram.buffer.begin();
        m_bytes.insert(m_bytes.end(), from, from + static_cast<std::ptrdiff_t>(kept));
        m_datagrams.push_back({std::span<const std::uint8_t>(m_bytes).subspan(offset, kept),
                               datagram.length, datagram.truncated, senderRecord(datagram.sender)});
    }
}

DatagramBatch::DatagramBatch(const DatagramBatch& other)
    : m_datagrams(other.m_datagrams)
    , m_bytes(other.m_bytes)
    , m_bufferSize(other.m_bufferSize) {
    const std::span<const std::uint8_t> ours(m_bytes);
    for (Datagram& datagram : m_datagrams) {
        if (datagram.bytes.empty()) {
            // An empty span may still point into the source, so it is reset rather than rebased.
            datagram.bytes = {};
            continue;
        }
        // The byte vectors are equal, so each span sits at the same offset in both.
        const auto offset = static_cast<std::size_t>(datagram.bytes.data() - other.m_bytes.data());
        datagram.bytes = ours.subspan(offset, datagram.bytes.size());
    }
}

DatagramBatch& DatagramBatch::operator=(const DatagramBatch& other) {
    if (this != &other)
        *this = DatagramBatch(other);
    return *this;
}

} // namespace netlocus
