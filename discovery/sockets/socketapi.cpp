#include "discovery/sockets/socketapi.h"

namespace netlocus {

SocketApi& systemSocketApi() {
    // Built on first use and shared by every caller afterwards.
    static SocketApi api;
    return api;
}

} // namespace netlocus
