// Sending the probes on a host with loopback alone: no interface to name, so the probe goes by
// the route, and the search fails.
#include "discovery/protocol/probes.h"
#include "discovery/sockets/socketexceptions.h"
#include "tests/endpoint/routesfixture.h"
#include "tests/support/endpointharness.h"
#include "tests/support/udpstate.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace netlocus::test {
namespace {

TEST_F(RoutesTest, WithLoopbackAloneTheSearchFailsAndTheEndpointStaysOpen) {
    EndpointHarness harness;
    try {
        harness.search();
        FAIL() << "the search sent its probes with no interface to send them through";
    } catch (const EIdCouldNotBindSocket&) {
        FAIL() << "a send failure came out as a bind failure";
    } catch (const EIdSocketError& error) {
        EXPECT_EQ(error.LastError(), ENETUNREACH);
        EXPECT_STREQ(error.what(), "cannot send to 255.255.255.255:2198: Network is unreachable");
    }
    EXPECT_TRUE(harness.endpoint().Active());
    EXPECT_FALSE(portIsFree(AF_INET, discoveryPort));
}

} // namespace
} // namespace netlocus::test
