#include "discovery/sockets/wakesignal.h"

namespace netlocus {

namespace {

// A UDP socket on the loopback address that sends to itself: whatever raise() sends, it reads.
SocketHandle socketTalkingToItself() {
    const SocketHandle socket = ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0,
                                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == invalidSocket)
        return invalidSocket;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    u_long nonBlocking = 1;
    const bool ready =
        ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::ioctlsocket(socket, static_cast<long>(FIONBIO), &nonBlocking) == 0;
    if (!ready) {
        const int error = lastSocketError();
        ::closesocket(socket);
        setLastSocketError(error);
        return invalidSocket;
    }
    return socket;
}

} // namespace

std::optional<WakeSignal> WakeSignal::make() {
    if (!prepareSockets())
        return std::nullopt;
    const SocketHandle socket = socketTalkingToItself();
    if (socket == invalidSocket)
        return std::nullopt;
    return WakeSignal(socket);
}

void WakeSignal::raise() const {
    const char one = 1;
    // Fails only when the socket's buffer is full, and then it is readable already.
    ::send(m_handle.get(), &one, 1, 0);
}

void WakeSignal::clear() const {
    char byte = 0;
    while (::recv(m_handle.get(), &byte, 1, 0) >= 0) {
    }
}

} // namespace netlocus
