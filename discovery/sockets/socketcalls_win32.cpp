#include "discovery/sockets/datagrammessage_win32.h"
#include "discovery/sockets/interfacelisting.h"
#include "discovery/sockets/socketcalls.h"

#include <algorithm>

namespace netlocus {

namespace {

// Turns off the report of an ICMP port-unreachable as WSAECONNRESET on the next receive: one
// device that has gone away must not fail the socket that hears every other one.
bool ignorePortUnreachable(SocketHandle socket) {
    BOOL report = FALSE;
    DWORD returned = 0;
    return ::WSAIoctl(socket, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned,
                      nullptr, nullptr) == 0;
}

bool datagramWaiting(SocketHandle socket) {
    WSAPOLLFD entry{socket, POLLIN, 0};
    return ::WSAPoll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

} // namespace

bool prepareSockets() {
    static const int startError = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (startError != 0)
        setLastSocketError(startError);
    return startError == 0;
}

int closeSocketHandle(SocketHandle handle) {
    return ::closesocket(handle);
}

SocketHandle SocketCalls::create(int family) {
    if (!prepareSockets())
        return invalidSocket;
    const SocketHandle socket = ::WSASocketW(family, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == invalidSocket)
        return invalidSocket;
    if (!ignorePortUnreachable(socket)) {
        const int error = lastSocketError();
        ::closesocket(socket);
        setLastSocketError(error);
        return invalidSocket;
    }
    return socket;
}

int SocketCalls::setOption(SocketHandle socket, int level, int name, int value) {
    return ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

int SocketCalls::claimPortAlone(SocketHandle socket) {
    return setOption(socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, 1);
}

int SocketCalls::bind(SocketHandle socket, const sockaddr* address, socklen_t length) {
    return ::bind(socket, address, length);
}

// The interface goes to the socket as IP_UNICAST_IF (which also steers a broadcast) just before
// the send, and 0 puts a send by the routing table back. The source address follows from the
// interface. Through setOption(), so that a wrapper sees which interface each send takes.
ssize_t SocketCalls::sendTo(SocketHandle socket, std::span<const std::uint8_t> datagram,
                            const sockaddr_in& to, const NetworkInterface* through) {
    const auto interfaceIndex = static_cast<int>(htonl(through != nullptr ? through->index : 0));
    if (setOption(socket, IPPROTO_IP, IP_UNICAST_IF, interfaceIndex) != 0)
        return -1;
    return ::sendto(socket, reinterpret_cast<const char*>(datagram.data()),
                    static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                    sizeof to);
}

int SocketCalls::wait(std::span<WaitEntry> sockets, int timeoutMilliseconds) {
    return ::WSAPoll(sockets.data(), static_cast<ULONG>(sockets.size()), timeoutMilliseconds);
}

// Winsock has no batch receive and no flag that makes one receive non-blocking. The socket stays
// blocking (so sends on it never fail for a full buffer); instead a wait of no time before each
// read tells whether a datagram is there. Only the socket's one receiving thread reads it, so
// the datagram that the wait saw is still there for the read.
namespace {

int receiveDatagrams(SocketHandle socket, std::span<ReceivedDatagram> datagrams) {
    const std::size_t count = std::min(datagrams.size(), receiveBatchLimit);
    const LPFN_WSARECVMSG receiveMessage = receiveMessageFunction(socket);
    if (receiveMessage == nullptr)
        return -1;
    std::size_t read = 0;
    sockaddr_storage destination; // what a batch has no use for
    while (read < count && datagramWaiting(socket)) {
        const ReceiveOutcome outcome =
            receiveOne(receiveMessage, socket, datagrams[read], destination);
        if (outcome == ReceiveOutcome::Failed) {
            // Those read already go first; a lasting failure shows again on the next call.
            if (read > 0)
                break;
            return -1;
        }
        ++read;
    }
    if (read == 0) {
        setLastSocketError(socketerror::wouldBlock);
        return -1;
    }
    return static_cast<int>(read);
}

} // namespace

int SocketCalls::receiveBatch(SocketHandle socket, std::span<ReceivedDatagram> datagrams) {
    return receiveDatagrams(socket, datagrams);
}

int SocketCalls::close(SocketHandle socket) {
    return closeSocketHandle(socket);
}

} // namespace netlocus
