// The system's socket vocabulary in one place, for POSIX and Winsock alike: the address
// structures, the socket handle, the entry of a wait, the few error numbers the core tells apart,
// where the last error of a socket call is kept, and the category that gives an error its text.
// Everything above the socket layer includes this instead of a system header. The system's half
// is socketplatform_posix.h or socketplatform_win32.h, which the build names (discovery's
// CMakeLists.txt); this file holds only what is the same on both.
#pragma once

#include NETLOCUS_SOCKET_PLATFORM_HEADER

namespace netlocus {

namespace socketerror {
// True for the errors of a send that say this host has no network to send it on: no interface
// with an address, or no route.
inline bool isNoNetwork(int error) {
    return error == networkUnreachable || error == hostUnreachable;
}
} // namespace socketerror

// Closes a handle of the socket layer: close(), or closesocket(); 0, or -1 on failure.
int closeSocketHandle(SocketHandle handle);

} // namespace netlocus
