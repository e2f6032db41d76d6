// The datagrams of one read, copied out of the receiving thread's buffers into storage of their
// own: a value that the UI thread handles while the thread reads on into the same buffers.
#pragma once

#include "discovery/sockets/socketapi.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace netlocus {

class DatagramBatch {
public:
    struct Datagram {
        std::size_t offset = 0; // of its bytes in the batch's storage
        std::size_t length = 0; // its real length, as ReceivedDatagram says
        bool truncated = false; // it did not fit the buffer; none of its bytes are kept
        sockaddr_storage sender{};
        unsigned interfaceIndex = 0;
    };

    // Copies `read`, whose buffers are each `bufferSize` bytes.
    DatagramBatch(std::span<const ReceivedDatagram> read, std::size_t bufferSize);

    const std::vector<Datagram>& datagrams() const { return m_datagrams; }
    // The datagram's bytes, exactly its length; empty for one that was truncated.
    std::span<const std::uint8_t> bytes(const Datagram& datagram) const;
    // The size of the buffer each datagram was read into.
    std::size_t bufferSize() const { return m_bufferSize; }
    // The datagrams' bytes held, all together.
    std::size_t byteCount() const { return m_bytes.size(); }

private:
    std::vector<Datagram> m_datagrams;
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_bufferSize;
};

} // namespace netlocus
