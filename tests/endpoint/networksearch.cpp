/*
 * Helpers for the per-topology network tests. A test runs a search, then markEnd sends an end mark
 * through the same interfaces. probesFrom then reads a device socket until that mark arrives from
 * each host address and compares the result with bothProbesFrom. The device replies with sendTo,
 * and readsOf or waitForRead count the endpoint's read events. linksOfTopology builds the links
 * from the test environment, and ip and awaitSearchedOn change links and wait for the change to
 * show.
 */
#include "tests/endpoint/networksearch.h"

#include "discovery/protocol/probes.h"
#include "discovery/search/search.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testvalues.h"
#include "tests/support/waits.h"

#include <algorithm>
#include <set>

namespace netlocus::test {

namespace {

// Written in the same shape as probe(), so expected and received probes compare as plain strings.
std::string seen(const TestSocket::Datagram& datagram) {
    return datagram.text() + " from " + datagram.sender + " to " + datagram.destination;
}

} // namespace

std::string probe(const std::string& text, const std::string& host) {
    // The sender is written with port 2198, so only probes sent from that port match.
    return text + " from " + host + ":2198 to 255.255.255.255";
}

std::vector<std::string> bothProbesFrom(const std::string& host) {
    // The order is checked, since the vector is compared element by element with what arrived.
    return {probe("Searching olts\n", host), probe("Searching osls\n", host)};
}

std::map<std::string, std::vector<std::string>> probesFrom(const TestSocket& device,
                                                           const std::vector<std::string>& hosts) {
    std::map<std::string, std::vector<std::string>> received;
    std::set<std::string> ended;
    while (ended.size() < hosts.size()) {
        const auto datagram = device.receive();
        if (!datagram) {
            // Adding this key makes the map differ from any expected map, so the comparison fails
            // and names the timeout.
            received["(no end mark within the time limit)"];
            break;
        }
        const std::string host = datagram->sender.substr(0, datagram->sender.rfind(':'));
        // Datagrams from other addresses are skipped and do not end the wait.
        if (std::find(hosts.begin(), hosts.end(), host) == hosts.end())
            continue;
        // The end mark only closes that host's list; it is never recorded as a probe.
        if (datagram->text() == "end")
            ended.insert(host);
        else
            received[host].push_back(seen(*datagram));
    }
    return received;
}

std::vector<std::string> probesFrom(const TestSocket& device, const std::string& host) {
    // A host that sent nothing yields an empty vector through operator[].
    return probesFrom(device, std::vector<std::string>{host})[host];
}

std::vector<std::string> interfaceNames() {
    std::vector<std::string> names;
    for (const NetworkInterface& entry : searchInterfaces(systemSocketApi()))
        names.push_back(entry.name);
    return names;
}

bool awaitSearchedOn(const std::string& name) {
    // The interface list is read again on each poll, until nlveth1 or any named link shows up or
    // waitUntil gives up.
    return waitUntil([&] {
        const std::vector<std::string> names = interfaceNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    });
}

bool ip(const std::string& arguments) {
    return std::system(("ip " + arguments).c_str()) == 0;
}

std::vector<Link> linksOfTopology() {
    std::vector<Link> links = {{deviceNamespace(), environment("NETLOCUS_TEST_HOST_IPV4"),
                                wide(environment("NETLOCUS_TEST_DEVICE_IPV4"))}};
    // An empty second namespace means a one-link topology.
    if (!secondDeviceNamespace().empty())
        links.push_back({secondDeviceNamespace(), environment("NETLOCUS_TEST_HOST2_IPV4"),
                         wide(environment("NETLOCUS_TEST_DEVICE2_IPV4"))});
    return links;
}

void NetworksTest::markEnd(EndpointHarness& harness) {
    harness.endpoint().BroadcastThrough(u"end", discoveryPort,
                                        searchInterfaces(harness.endpoint().Sockets()));
}

std::size_t NetworksTest::readsOf(const EndpointHarness& harness, const std::u16string& sender,
                                  const std::string& text) {
    // Every matching read counts, so two identical replies give 2; the data must equal `text` byte
    // for byte.
    return static_cast<std::size_t>(std::count_if(
        harness.events().begin(), harness.events().end(), [&](const EndpointEvent& event) {
            return event.kind == EndpointEvent::Kind::Read && event.peerIP == sender &&
                   std::string(event.data.begin(), event.data.end()) == text;
        }));
}

bool NetworksTest::waitForRead(EndpointHarness& harness, const std::u16string& sender,
                               const std::string& text) {
    // Runs the endpoint's loop; false when runUntil gives up before any matching read.
    return harness.loop().runUntil([&] { return readsOf(harness, sender, text) > 0; });
}

void NetworksTest::expectEveryLinkSearchedAndHeard() {
    const std::vector<Link> links = linksOfTopology();
    // The device sockets are bound before the search, so no probe goes out before they listen.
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

} // namespace netlocus::test
