// Searching every network the host is on, in the harness's topologies with more than one way
// out: two LANs, a default route into a VPN tunnel, two links with one subnet, and one LAN reached
// over two interfaces. Each is checked from the device side (which probes arrived, in which
// order, from which address and port) and by the replies that the endpoint delivers.
#include "endpointharness.h"
#include "probes.h"
#include "search.h"
#include "testnetwork.h"
#include "testsocket.h"

#include <algorithm>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <thread>

namespace netlocus::test {
namespace {

using ::testing::ElementsAre;

const std::string knxProbe = "Searching olts\n";
const std::string voiceProbe = "Searching osls\n";
const std::string knxReply = "Here I am\nKNX 2.1";

// One datagram as a device saw it: "TEXT from SENDER to DESTINATION".
std::string seen(const TestSocket::Datagram& datagram) {
    return datagram.text() + " from " + datagram.sender + " to " + datagram.destination;
}

std::string probe(const std::string& text, const std::string& host) {
    return text + " from " + host + ":2198 to 255.255.255.255";
}

// What `device` received from each of `hosts`, in order, until the search's end mark from each.
std::map<std::string, std::vector<std::string>> probesFrom(const TestSocket& device,
                                                           const std::vector<std::string>& hosts) {
    std::map<std::string, std::vector<std::string>> received;
    std::set<std::string> ended;
    while (ended.size() < hosts.size()) {
        const auto datagram = device.receive();
        if (!datagram) {
            received["(no end mark within the time limit)"];
            break;
        }
        const std::string host = datagram->sender.substr(0, datagram->sender.rfind(':'));
        if (std::find(hosts.begin(), hosts.end(), host) == hosts.end())
            continue;
        if (datagram->text() == "end")
            ended.insert(host);
        else
            received[host].push_back(seen(*datagram));
    }
    return received;
}

std::vector<std::string> probesFrom(const TestSocket& device, const std::string& host) {
    return probesFrom(device, std::vector<std::string>{host})[host];
}

std::vector<std::string> bothProbesFrom(const std::string& host) {
    return {probe(knxProbe, host), probe(voiceProbe, host)};
}

std::vector<std::string> interfaceNames() {
    std::vector<std::string> names;
    for (const NetworkInterface& entry : searchInterfaces(systemSocketApi()))
        names.push_back(entry.name);
    return names;
}

// Waits, a bounded time, until a search would send on `name`: a link that comes up gets its
// carrier a moment later.
bool awaitSearchedOn(const std::string& name) {
    for (int i = 0; i < 1000; ++i) {
        const std::vector<std::string> names = interfaceNames();
        if (std::find(names.begin(), names.end(), name) != names.end())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Runs `ip ARGUMENTS` in the host namespace, where this test runs.
void ip(const std::string& arguments) {
    ASSERT_EQ(std::system(("ip " + arguments).c_str()), 0) << "ip " << arguments;
}

class NetworksTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(insideTestNetwork(why)) << why;
    }

    // Sends an end mark out of every interface the way the probes went, so that a device knows
    // when it has seen all of a search.
    static void markEnd(EndpointHarness& harness) {
        harness.endpoint().BroadcastThrough(u"end", discoveryPort,
                                            searchInterfaces(harness.endpoint().Sockets()));
    }

    // How many read events carried `text` from `sender`.
    static std::size_t readsOf(const EndpointHarness& harness, const std::u16string& sender,
                               const std::string& text) {
        return static_cast<std::size_t>(std::count_if(
            harness.events().begin(), harness.events().end(), [&](const EndpointEvent& event) {
                return event.kind == EndpointEvent::Kind::Read && event.peerIP == sender &&
                       std::string(event.data.begin(), event.data.end()) == text;
            }));
    }

    static bool waitForRead(EndpointHarness& harness, const std::u16string& sender,
                            const std::string& text) {
        return harness.loop().runUntil([&] { return readsOf(harness, sender, text) > 0; });
    }
};

struct Link {
    std::string deviceNamespace;
    std::string hostAddress;
    std::u16string deviceAddress; // the device side's first address, from which it answers
};

// The topologies where each host interface leads to a device namespace of its own.
std::vector<Link> linksOf(const std::string& name) {
    auto text = [](const char* variable) {
        const char* value = std::getenv(variable);
        return std::string(value ? value : "");
    };
    auto wide = [](const std::string& narrow) {
        return std::u16string(narrow.begin(), narrow.end());
    };
    std::vector<Link> links = {{deviceNamespace(), text("NETLOCUS_TEST_HOST_IPV4"),
                                wide(text("NETLOCUS_TEST_DEVICE_IPV4"))}};
    if (name == "two-lans" || name == "same-subnet")
        links.push_back({secondDeviceNamespace(), text("NETLOCUS_TEST_HOST2_IPV4"),
                         wide(text("NETLOCUS_TEST_DEVICE2_IPV4"))});
    return links;
}

TEST_F(NetworksTest, EveryLinkHearsBothProbesFromTheHostsAddressOnItAndItsDevicesAreHeard) {
    if (topology() == "dual-homed")
        GTEST_SKIP() << "its two interfaces lead into one LAN";
    const std::vector<Link> links = linksOf(topology());
    std::vector<TestSocket> devices;
    for (const Link& link : links)
        devices.push_back(
            TestSocket::inNamespaceNamed(link.deviceNamespace, "0.0.0.0", discoveryPort));
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    markEnd(harness);

    for (std::size_t i = 0; i < links.size(); ++i) {
        SCOPED_TRACE("link to " + links[i].hostAddress);
        EXPECT_EQ(probesFrom(devices[i], links[i].hostAddress),
                  bothProbesFrom(links[i].hostAddress));
        devices[i].sendTo(links[i].hostAddress, discoveryPort, knxReply);
        EXPECT_TRUE(waitForRead(harness, links[i].deviceAddress, knxReply));
    }
}

TEST_F(NetworksTest, OneDeviceOnTwoInterfacesIsHeardOnceAndTwiceOnOneInterfaceTwice) {
    if (topology() != "dual-homed")
        GTEST_SKIP() << "needs the dual-homed topology";
    const std::string cable = "192.0.2.1", wifi = "192.0.2.11";
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    markEnd(harness);
    const auto probes = probesFrom(device, {cable, wifi});
    EXPECT_EQ(probes, (std::map<std::string, std::vector<std::string>>{
                          {cable, bothProbesFrom(cable)}, {wifi, bothProbesFrom(wifi)}}));

    // The device answers each probe, to the address it came from. The marks behind the
    // answers, one on each interface, tell when both answers have been handled.
    const auto answerAndMark = [&](const std::vector<std::string>& destinations,
                                   const std::string& reply, int round) {
        for (const std::string& to : destinations)
            device.sendTo(to, discoveryPort, reply);
        const std::string mark = "mark " + std::to_string(round);
        device.sendTo(cable, discoveryPort, mark + " cable");
        device.sendTo(wifi, discoveryPort, mark + " wifi");
        ASSERT_TRUE(waitForRead(harness, u"192.0.2.2", mark + " cable"));
        ASSERT_TRUE(waitForRead(harness, u"192.0.2.2", mark + " wifi"));
    };
    answerAndMark({cable, wifi}, knxReply, 1);
    EXPECT_EQ(readsOf(harness, u"192.0.2.2", knxReply), 1u)
        << "the answer to the probe on the second interface was listed as well";

    const std::string twice = "Here I am\nKNX twice";
    answerAndMark({cable, cable}, twice, 2);
    EXPECT_EQ(readsOf(harness, u"192.0.2.2", twice), 2u) << "a device that answers twice counts";

    // A new search forgets what came before: the same answer is new again.
    ASSERT_TRUE(harness.search());
    answerAndMark({wifi}, knxReply, 3);
    EXPECT_EQ(readsOf(harness, u"192.0.2.2", knxReply), 2u);
}

TEST_F(NetworksTest, InAVpnThePlainBroadcastGoesIntoTheTunnelAndTheSearchStillReachesTheLan) {
    if (topology() != "vpn")
        GTEST_SKIP() << "needs the vpn topology";
    EXPECT_THAT(interfaceNames(), ElementsAre("nlveth0")) << "the tunnel cannot broadcast";
    // What a plain broadcast does there: it goes into the tunnel, and the device hears nothing.
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    harness.endpoint().SetActive(true);
    harness.endpoint().Broadcast(u"by the route", discoveryPort);
    ASSERT_TRUE(harness.search());
    markEnd(harness);
    EXPECT_EQ(probesFrom(device, "192.0.2.1"), bothProbesFrom("192.0.2.1"))
        << "the send by the route must not have reached the LAN";
}

TEST_F(NetworksTest, AnInterfaceThatComesUpIsSearchedAtTheNextSearch) {
    if (topology() != "two-lans")
        GTEST_SKIP() << "needs the two-lans topology";
    TestSocket second =
        TestSocket::inNamespaceNamed(secondDeviceNamespace(), "0.0.0.0", discoveryPort);
    ip("link set dev nlveth1 down");
    EXPECT_THAT(interfaceNames(), ElementsAre("nlveth0"));
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());

    ip("link set dev nlveth1 up");
    ASSERT_TRUE(awaitSearchedOn("nlveth1")) << "nlveth1 did not get its carrier back";
    ASSERT_TRUE(harness.search());
    markEnd(harness);
    EXPECT_EQ(probesFrom(second, "198.51.100.1"), bothProbesFrom("198.51.100.1"))
        << "only the second search's probes can have reached the second LAN";
    second.sendTo("198.51.100.1", discoveryPort, knxReply);
    EXPECT_TRUE(waitForRead(harness, u"198.51.100.2", knxReply));
}

// Last of the two-lans tests: the second LAN is gone afterwards.
TEST_F(NetworksTest, AnInterfaceThatGoesAwayLeavesTheNextSearchToTheOthers) {
    if (topology() != "two-lans")
        GTEST_SKIP() << "needs the two-lans topology";
    TestSocket first = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    markEnd(harness);
    ASSERT_EQ(probesFrom(first, "192.0.2.1"), bothProbesFrom("192.0.2.1"));

    ip("link delete dev nlveth1");
    EXPECT_NO_THROW(harness.search());
    markEnd(harness);
    EXPECT_EQ(probesFrom(first, "192.0.2.1"), bothProbesFrom("192.0.2.1"));
}

} // namespace
} // namespace netlocus::test
