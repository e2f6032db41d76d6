// The Winsock half of the socket vocabulary that socketplatform.h gives: the system's headers, the
// socket handle, the entry of a wait, the error numbers and WSAGetLastError() as the last error.
// It says nothing that is the same on every system; socketplatform.h says that.
#pragma once

// The Windows headers' min() and max() macros would break std::min and std::max.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <system_error>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace netlocus {

using SocketHandle = SOCKET;
inline constexpr SocketHandle invalidSocket = INVALID_SOCKET;
using WaitEntry = WSAPOLLFD; // as pollfd: fd, events, revents

// The IPv6 option that makes each received datagram tell its arrival interface.
inline constexpr int ipv6ArrivalInterfaceOption = IPV6_PKTINFO;

// The error numbers that the core acts on, each as the system names it.
namespace socketerror {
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

// True for the errors of a bind that say another socket has the port: also WSAEACCES, which a
// port claimed with SO_EXCLUSIVEADDRUSE (or reserved by the system) gives.
inline bool isPortTaken(int error) {
    return error == WSAEADDRINUSE || error == WSAEACCES;
}

// True for the errors that only say "nothing is waiting now".
inline bool isNothingWaiting(int error) {
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}
} // namespace socketerror

// The error that the last failed socket call of this thread left: WSAGetLastError(). A test's
// fault injection sets it with setLastSocketError() before it returns failure.
inline int lastSocketError() {
    return ::WSAGetLastError();
}
inline void setLastSocketError(int error) {
    ::WSASetLastError(error);
}

// Makes Winsock ready for this process before its first socket: WSAStartup(), once, and never
// undone, since a receiving thread may still close its socket while the process ends. False,
// with lastSocketError() set, when the system cannot offer sockets.
bool prepareSockets();

// The category whose message() is the system's text for a socket error: the system's message
// table, with a text naming the number where the table has none.
const std::error_category& socketErrorCategory();

} // namespace netlocus
