// The system's socket vocabulary in one place, for POSIX and Winsock alike: the address
// structures, the socket handle, the entry of a wait, the few error numbers the core tells apart,
// where the last error of a socket call is kept, and the category that gives an error its text.
// Everything above the socket layer includes this instead of a system header.
#pragma once

#include <system_error>

#ifdef _WIN32
// The Windows headers' min() and max() macros would break std::min and std::max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#endif

namespace netlocus {

#ifdef _WIN32
using SocketHandle = SOCKET;
inline constexpr SocketHandle invalidSocket = INVALID_SOCKET;
using WaitEntry = WSAPOLLFD; // as pollfd: fd, events, revents
#else
using SocketHandle = int;
inline constexpr SocketHandle invalidSocket = -1;
using WaitEntry = pollfd;
#endif

// The IPv6 option that makes each received datagram tell its arrival interface.
#ifdef _WIN32
inline constexpr int ipv6ArrivalInterfaceOption = IPV6_PKTINFO;
#else
inline constexpr int ipv6ArrivalInterfaceOption = IPV6_RECVPKTINFO;
#endif

// The error numbers that the core acts on, each as the system names it.
namespace socketerror {
#ifdef _WIN32
inline constexpr int wouldBlock = WSAEWOULDBLOCK;
inline constexpr int interrupted = WSAEINTR;
inline constexpr int messageTooLong = WSAEMSGSIZE;
inline constexpr int noBufferSpace = WSAENOBUFS;
inline constexpr int familyNotSupported = WSAEAFNOSUPPORT;
inline constexpr int addressInUse = WSAEADDRINUSE;
inline constexpr int networkUnreachable = WSAENETUNREACH;
inline constexpr int hostUnreachable = WSAEHOSTUNREACH;
inline constexpr int noSuchDevice = ERROR_DEV_NOT_EXIST;
inline constexpr int notConnected = WSAENOTCONN;
inline constexpr int invalidArgument = WSAEINVAL;
#else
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
#endif

// True for the errors of a bind that say another socket has the port: on Windows also
// WSAEACCES, which a port claimed with SO_EXCLUSIVEADDRUSE (or reserved by the system) gives.
inline bool isPortTaken(int error) {
#ifdef _WIN32
    return error == WSAEADDRINUSE || error == WSAEACCES;
#else
    return error == EADDRINUSE;
#endif
}

// True for the errors of a send that say this host has no network to send it on: no interface
// with an address, or no route.
inline bool isNoNetwork(int error) {
    return error == networkUnreachable || error == hostUnreachable;
}

// True for the errors that only say "nothing is waiting now".
inline bool isNothingWaiting(int error) {
#ifdef _WIN32
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
#else
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
#endif
}
} // namespace socketerror

// The error that the last failed socket call of this thread left: errno, or WSAGetLastError().
// A test's fault injection sets it with setLastSocketError() before it returns failure.
#ifdef _WIN32
inline int lastSocketError() {
    return ::WSAGetLastError();
}
inline void setLastSocketError(int error) {
    ::WSASetLastError(error);
}
#else
inline int lastSocketError() {
    return errno;
}
inline void setLastSocketError(int error) {
    errno = error;
}
#endif

// Makes the system's sockets ready for this process before its first socket: WSAStartup() on
// Windows, once, and never undone, since a receiving thread may still close its socket while the
// process ends. False, with lastSocketError() set, when the system cannot offer sockets.
#ifdef _WIN32
bool prepareSockets();
#else
inline bool prepareSockets() {
    return true;
}
#endif

// The category whose message() is the system's text for a socket error: strerror() on POSIX, the
// system's message table on Windows, with a text naming the number where the table has none.
#ifdef _WIN32
const std::error_category& socketErrorCategory();
#else
inline const std::error_category& socketErrorCategory() {
    return std::generic_category();
}
#endif

} // namespace netlocus
