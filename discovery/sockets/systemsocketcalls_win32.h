// The calls of the socket seam that only Windows offers: none. Winsock has no read that a
// shut-down ends, so its receiving thread waits in slices on the socket and its wake signal
// (listenerthread_win32.cpp). The build names this header for socketapi.h to include.
#pragma once

namespace netlocus {

class SystemSocketCalls {
protected:
    ~SystemSocketCalls() = default;
};

} // namespace netlocus
