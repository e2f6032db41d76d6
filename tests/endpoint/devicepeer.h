// The device at the far end of the delivery cases (delivery_test.cpp), as near to a real one as
// this system's tests can reach: on Linux a socket in the device namespace of the lan topology;
// under Wine, whose program cannot enter that namespace, a socket on the host's own IPv4 address.
// One file per system implements it.
#pragma once

#include "tests/support/testsocket.h"

#include <cstdint>
#include <string>

namespace netlocus::test {

struct DevicePeer {
    TestSocket socket;
    std::string address;     // the address its datagrams come from
    std::string hostAddress; // the host's address that it sends to
};

DevicePeer devicePeer(std::uint16_t port);

} // namespace netlocus::test
