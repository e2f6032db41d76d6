// The parts of the socket layer that are the same on every system.
#include "socketapi.h"

#include <utility>

namespace netlocus {

std::thread SocketApi::startThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

SocketApi& systemSocketApi() {
    static SocketApi api;
    return api;
}

} // namespace netlocus
