#include "tests/endpoint/devicepeer.h"

namespace netlocus::test {

DevicePeer devicePeer(std::uint16_t port) {
    return {TestSocket::inDeviceNamespace("192.0.2.3", port), "192.0.2.3", "192.0.2.1"};
}

} // namespace netlocus::test
