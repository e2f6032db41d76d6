// The datagrams of one read, copied out of the receiving thread's buffers into storage of their
// own: a value that the UI thread handles while the thread reads on into the same buffers. The
// receiving thread also makes each sender's record here, so that the UI thread only hands on
// values that are ready.
#pragma once

#include "discovery/endpoint/senderaddress.h"
#include "discovery/sockets/receiveddatagram.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace netlocus {

class DatagramBatch {
public:
    struct Datagram {
        // Exactly its length, in the batch's own storage; empty for one that was truncated.
        std::span<const std::uint8_t> bytes;
        std::size_t length = 0; // its real length, as ReceivedDatagram says
        bool truncated = false; // it did not fit the buffer; none of its bytes are kept
        SenderRecord sender;
    };

    // Copies `read`, whose buffers are each `bufferSize` bytes.
    DatagramBatch(std::span<const ReceivedDatagram> read, std::size_t bufferSize);
    // A move keeps the storage where it is, and so every datagram's bytes; a copy points its
    // datagrams at its own.
    DatagramBatch(const DatagramBatch& other);
    DatagramBatch& operator=(const DatagramBatch& other);
    DatagramBatch(DatagramBatch&&) noexcept = default;
    DatagramBatch& operator=(DatagramBatch&&) noexcept = default;
    ~DatagramBatch() = default;

    const std::vector<Datagram>& datagrams() const { return m_datagrams; }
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
