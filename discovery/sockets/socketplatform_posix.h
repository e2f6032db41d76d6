// The POSIX half of the socket vocabulary that socketplatform.h gives: the system's headers, the
// socket handle, the entry of a wait, the error numbers and errno as the last error. It says
// nothing that is the same on every system; socketplatform.h says that.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <system_error>

namespace netlocus {

using SocketHandle = int;
inline constexpr SocketHandle invalidSocket = -1;
using WaitEntry = pollfd;

// The IPv6 option that makes each received datagram tell its arrival interface.
inline constexpr int ipv6ArrivalInterfaceOption = IPV6_RECVPKTINFO;

// The error numbers that the core acts on, each as the system names it.
namespace socketerror {
inline constexpr int wouldBlock = EWOULDBLOCK;
inline constexpr int interrupted = EINTR;
inline constexpr int messageTooLong = EMSGSIZE;
inline constexpr int noBufferSpace = ENOBUFS;
inline constexpr int familyNotSupported = EAFNOSUPPORT;
inline constexpr int addressInUse = EADDRINUSE;
inline constexpr int networkUnreachable = ENETUNREACH;
inline constexpr int hostUnreachable = EHOSTUNREACH;
inline constexpr int noSuchDevice = ENODEV;
inline constexpr int notConnected = ENOTCONN;
inline constexpr int invalidArgument = EINVAL;

// True for the errors of a bind that say another socket has the port.
inline bool isPortTaken(int error) {
    return error == EADDRINUSE;
}

// True for the errors that only say "nothing is waiting now".
inline bool isNothingWaiting(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}
} // namespace socketerror

// The error that the last failed socket call of this thread left: errno. A test's fault
// injection sets it with setLastSocketError() before it returns failure.
inline int lastSocketError() {
    return errno;
}
inline void setLastSocketError(int error) {
    errno = error;
}

// POSIX sockets need no preparing.
inline bool prepareSockets() {
    return true;
}

// The category whose message() is the system's text for a socket error: strerror()'s.
inline const std::error_category& socketErrorCategory() {
    return std::generic_category();
}

} // namespace netlocus
