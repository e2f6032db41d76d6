/*
 * The default seam starts a real std::thread running the moved-in body.
 */
#include "discovery/sockets/threadstarter.h"

#include <utility>

namespace netlocus {

std::thread ThreadStarter::startThread(std::function<void()> body) {
    return std::thread(std::move(body));
}

} // namespace netlocus
