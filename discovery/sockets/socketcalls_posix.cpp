/*
 * POSIX socket calls behind SocketCalls: each method passes its arguments to the matching system
 * call and returns its result unchanged, with any failure left in errno. A send goes through
 * sendmsg() so that an optional interface can ride along as packet info. A receive takes up to
 * receiveBatchLimit datagrams in one recvmmsg(). receiveDatagramBatch() is shared with the waiting
 * read, which passes its own flag in place of MSG_DONTWAIT.
 */
#include "discovery/sockets/datagrammessage_posix.h"
#include "discovery/sockets/interfacelisting.h"
#include "discovery/sockets/socketcalls.h"

#include <algorithm>
#include <array>
#include <unistd.h>

namespace netlocus {

int closeSocketHandle(SocketHandle handle) {
    return ::close(handle);
}

SocketHandle SocketCalls::create(int family) {
    // SOCK_CLOEXEC keeps the socket out of any program started with exec(); -1 on failure.
    return ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

int SocketCalls::setOption(SocketHandle socket, int level, int name, int value) {
    return ::setsockopt(socket, level, name, &value, sizeof value);
}

int SocketCalls::claimPortAlone(SocketHandle socket) {
    // Writes 0 to SO_REUSEADDR, which leaves address reuse off for this socket.
    return setOption(socket, SOL_SOCKET, SO_REUSEADDR, 0);
}

int SocketCalls::bind(SocketHandle socket, const sockaddr* address, socklen_t length) {
    return ::bind(socket, address, length);
}

ssize_t SocketCalls::sendTo(SocketHandle socket, std::span<const std::uint8_t> datagram,
                            const sockaddr_in& to, const NetworkInterface* through) {
    iovec payload = outgoingPayload(datagram);
    // msghdr holds a non-const pointer to the address, so the const destination is copied into a
    // local that lives until sendmsg().
    sockaddr_in destination = to;
    msghdr message = datagramMessage(payload, &destination, sizeof destination, nullptr);
    // The control room must outlive sendmsg(), since the message may point into it.
    PacketInfoRoom control;
    // With no interface, no packet info is attached and the message carries no control data.
    if (through != nullptr)
        setPacketInfo(message, control, through->address, through->index);
    // MSG_NOSIGNAL turns a send that would raise SIGPIPE into a plain error return.
    return ::sendmsg(socket, &message, MSG_NOSIGNAL);
}

int SocketCalls::wait(std::span<WaitEntry> sockets, int timeoutMilliseconds) {
    return ::poll(sockets.data(), sockets.size(), timeoutMilliseconds);
}

int receiveDatagramBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams, int flags) {
    // Entries past the limit are left untouched; with a span of 3 only 3 headers are filled.
    const std::size_t count = std::min(datagrams.size(), receiveBatchLimit);
    std::array<mmsghdr, receiveBatchLimit> headers{};
    std::array<iovec, receiveBatchLimit> payloads{};
    std::array<PacketInfoRoom, receiveBatchLimit> controls;
    for (std::size_t i = 0; i < count; ++i) {
        // The payload points straight into the caller's buffer, so the kernel writes there without
        // a copy.
        payloads[i] = {datagrams[i].buffer.data(), datagrams[i].buffer.size()};
        headers[i].msg_hdr = datagramMessage(payloads[i], &datagrams[i].sender,
                                             sizeof datagrams[i].sender, &controls[i]);
    }
    // MSG_TRUNC makes each length the datagram's real one, even when it did not fit.
    int received = ::recvmmsg(socket, headers.data(), static_cast<unsigned>(count),
                              MSG_TRUNC | flags, nullptr);
    // Once the receiving side is shut down, a read that finds no datagram queued returns nothing
    // from no one: a record with no sender, never a datagram.
    while (received > 0 && headers[static_cast<std::size_t>(received) - 1].msg_hdr.msg_namelen == 0)
        --received;
    // The received > 0 test skips the loop when recvmmsg() returned -1.
    for (std::size_t i = 0; received > 0 && i < static_cast<std::size_t>(received); ++i) {
        datagrams[i].length = headers[i].msg_len;
        // A 600-byte datagram in a 512-byte buffer gets length 600 and truncated true.
        datagrams[i].truncated = datagrams[i].length > datagrams[i].buffer.size();
        datagrams[i].interfaceIndex = packetInfoOf(headers[i].msg_hdr).interfaceIndex;
    }
    // 0 when only sender-less records came back; -1 with errno on failure.
    return received;
}

int SocketCalls::receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) {
    // MSG_DONTWAIT makes an empty queue fail with EWOULDBLOCK, even on a blocking socket.
    return receiveDatagramBatch(socket, datagrams, MSG_DONTWAIT);
}

int SocketCalls::close(SocketHandle socket) {
    return closeSocketHandle(socket);
}

} // namespace netlocus
