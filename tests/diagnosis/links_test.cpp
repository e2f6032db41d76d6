// The links plugged in without an IPv4 address, read from the system of the test network: none
// on a LAN, the cable beside it in the cable-lan topology, and none once the cable has a
// link-local address.
#include "discovery/diagnosis/unaddressedlinks.h"
#include "discovery/sockets/socketapi.h"
#include "tests/support/networkguard.h"
#include "tests/support/testnetwork.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace netlocus {
namespace {

using test::environment;

using SystemUnaddressedLinks = test::InsideTestNetwork;

TEST_F(SystemUnaddressedLinks, AreTheTestNetworksCables) {
    std::vector<InterfaceLink> links;
    ASSERT_EQ(systemSocketApi().interfaceLinks(links), 0);
    EXPECT_GE(links.size(), 2u) << "lo and the host's link at least";

    const std::string cable = environment("NETLOCUS_TEST_HOST2_INTERFACE");
    if (environment("NETLOCUS_TEST_TOPOLOGY") != "cable-lan") {
        EXPECT_EQ(systemUnaddressedLinks(systemSocketApi()), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(systemUnaddressedLinks(systemSocketApi()), std::vector<std::string>{cable});
    ASSERT_EQ(std::system(("ip addr add 169.254.1.1/16 dev " + cable).c_str()), 0);
    EXPECT_EQ(systemUnaddressedLinks(systemSocketApi()), std::vector<std::string>{});
}

} // namespace
} // namespace netlocus
