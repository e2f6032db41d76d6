// The window on a host with more than one way out: two LANs, and a LAN whose default route has
// gone into a VPN tunnel. Simulated devices answer on each network; the window lists them all,
// at the first search and at the next, and each device hears both probes of each search.
#include "tests/devsim/devsimprocess.h"
#include "tests/support/qtprinters.h"
#include "tests/support/qtwaits.h"
#include "tests/support/testnetwork.h"
#include "tests/support/windowfixture.h"
#include "tests/ui/jumpingclock.h"
#include "ui/controls/tbutton.h"
#include "ui/controls/tlistbox.h"
#include "ui/mainunit.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace netlocus::test {
namespace {

struct Network {
    std::string deviceNamespace;
    std::string hostAddress;   // the host's address on it, the probes' source
    std::string deviceAddress; // where the simulated device answers from
    std::vector<std::string> devsimOptions;
    QString label;
};

std::vector<Network> networksOf(const std::string& name) {
    std::vector<Network> networks = {{deviceNamespace(),
                                      "192.0.2.1",
                                      "192.0.2.3",
                                      {"--kind", "knx", "--detail", "2.1"},
                                      QStringLiteral("192.0.2.3 [KNX Hubline Server 2.1]")}};
    if (name == "two-lans")
        networks.push_back({secondDeviceNamespace(),
                            "198.51.100.1",
                            "198.51.100.3",
                            {"--kind", "voice", "--detail", "1.4"},
                            QStringLiteral("198.51.100.3 [Orvel-Speakline 1.4]")});
    return networks;
}

// The networks' replies race, so the labels are compared in sorted order.
QStringList sortedLabelsOf(const TListBox& list) {
    QStringList labels = labelsOf(list);
    labels.sort();
    return labels;
}

std::string probeLine(const std::string& host, const char* text) {
    return "received from=" + host + ":2198 to=255.255.255.255 bytes=15 text=\"" + text + "\"";
}

class NetworksWindowTest : public InsideTestNetwork {
protected:
    void SetUp() override {
        InsideTestNetwork::SetUp();
        if (HasFatalFailure())
            return;
        networks = networksOf(topology());
        for (const Network& network : networks) {
            std::vector<std::string> arguments = {"--report", "--bind", network.deviceAddress};
            arguments.insert(arguments.end(), network.devsimOptions.begin(),
                             network.devsimOptions.end());
            devices.push_back(std::make_unique<DevsimProcess>(arguments, network.deviceNamespace));
            ASSERT_TRUE(devices.back()->waitForLine("listening on")) << devices.back()->errors();
        }
        for (const Network& network : networks)
            expected << network.label;
        expected.sort();
    }

    // Every device heard, from the host's address on its network, `searches` times the KNX
    // server probe followed by the voice-control probe, and nothing else.
    void expectProbesHeard(std::size_t searches) {
        for (std::size_t i = 0; i < networks.size(); ++i) {
            DevsimProcess& device = *devices[i];
            const std::string host = networks[i].hostAddress;
            ASSERT_TRUE(device.waitForLines("received", 2 * searches)) << device.errors();
            std::vector<std::string> heard;
            for (const std::string& line : device.lines())
                if (line.starts_with("received"))
                    heard.push_back(line);
            std::vector<std::string> wanted;
            for (std::size_t search = 0; search < searches; ++search) {
                wanted.push_back(probeLine(host, "Searching olts\\n"));
                wanted.push_back(probeLine(host, "Searching osls\\n"));
            }
            EXPECT_EQ(heard, wanted) << "on the network of " << host;
        }
    }

    std::vector<Network> networks;
    std::vector<std::unique_ptr<DevsimProcess>> devices;
    QStringList expected;
};

TEST_F(NetworksWindowTest, DevicesOnEveryNetworkAreListedAtStartAndAfterSearch) {
    auto window = createForm<TOrvelLumoraNetlocus>(jumpingClock());
    ASSERT_TRUE(test::waitForWindowExposed(window.get()));
    TListBox& list = *window->ListBox1;
    EXPECT_TRUE(serveEventsUntil([&] { return sortedLabelsOf(list) == expected; }))
        << sortedLabelsOf(list).join(u", ").toStdString();
    expectProbesHeard(1);

    QTest::mouseClick(window->Button1, Qt::LeftButton);
    EXPECT_TRUE(serveEventsUntil([&] { return sortedLabelsOf(list) == expected; }))
        << sortedLabelsOf(list).join(u", ").toStdString();
    expectProbesHeard(2);
}

} // namespace
} // namespace netlocus::test
