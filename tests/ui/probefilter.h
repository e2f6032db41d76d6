// A packet-filter rule in the test network's host namespace that drops every datagram sent to
// the discovery port while it stands, so that a probe's send fails (Linux reports EPERM): a
// failure of the search that is not the lack of a network.
#pragma once

#include <cstdlib>
#include <gtest/gtest.h>

namespace netlocus::test {

class ProbeFilter {
public:
    ProbeFilter() {
        EXPECT_EQ(std::system("nft add table inet netlocus_test_probes && "
                              "nft add chain inet netlocus_test_probes output "
                              "'{ type filter hook output priority 0; }' && "
                              "nft add rule inet netlocus_test_probes output udp dport 2198 drop"),
                  0);
    }
    ~ProbeFilter() { lift(); }
    ProbeFilter(const ProbeFilter&) = delete;
    ProbeFilter& operator=(const ProbeFilter&) = delete;

    void lift() {
        if (m_standing) {
            EXPECT_EQ(std::system("nft delete table inet netlocus_test_probes"), 0);
        }
        m_standing = false;
    }

private:
    bool m_standing = true;
};

} // namespace netlocus::test
