// The calls of the socket seam that only POSIX offers: the read that waits and the shut-down that
// ends it (waitingreceive.h). The build names this header for socketapi.h to include.
#pragma once

#include "discovery/sockets/waitingreceive.h"

namespace netlocus {

using SystemSocketCalls = WaitingReceive;

} // namespace netlocus
