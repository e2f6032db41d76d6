// Windows only: WSARecvMsg, the receive that reports a datagram's packet information, which
// Winsock offers only as a pointer that the socket's provider hands out.
#pragma once

#include "socketplatform.h"

#include <mswsock.h>

namespace netlocus {

// Null, with lastSocketError() set, when the provider of `socket` has none.
LPFN_WSARECVMSG receiveMessageFunction(SocketHandle socket);

} // namespace netlocus
