/*
 * Under Wine the device is a socket on the host's IPv4 address from NETLOCUS_TEST_HOST_IPV4,
 * sending to that same address.
 */
#include "tests/endpoint/devicepeer.h"

#include <cstdlib>

namespace netlocus::test {

DevicePeer devicePeer(std::uint16_t port) {
    const char* host = std::getenv("NETLOCUS_TEST_HOST_IPV4");
    const std::string address = host != nullptr ? host : "";
    return {TestSocket(address, port), address, address};
}

} // namespace netlocus::test
