// The endpoint on real sockets, between the harness's host namespace (this process) and its
// device namespace.
#include "discovery/protocol/probes.h"
#include "discovery/protocol/reply.h"
#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testsocket.h"
#include "tests/support/testvalues.h"
#include "tests/support/udpstate.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <variant>

namespace netlocus::test {
namespace {

using ::testing::ElementsAre;
using Kind = EndpointEvent::Kind;

// The host namespace's addresses that devices send to; probes leave from hostIPv4, as the first
// test's sender check expects.
constexpr const char* hostIPv4 = "192.0.2.1";
constexpr const char* hostIPv6 = "2001:db8::1";

using EndpointTest = InsideTestLan;

TEST_F(EndpointTest, SearchBroadcastsBothProbesFromPort2198InOrderAndRejectsItsOwnEcho) {
    // Bound to any address on the discovery port in the device namespace, so it hears the host's
    // broadcasts to 255.255.255.255.
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    // A marker after the probes shows that each probe went out once, by the route.
    harness.endpoint().Broadcast(u"end", discoveryPort);

    // Collects datagrams up to the marker; an empty receive also stops the loop, and the size
    // check below then fails.
    std::vector<TestSocket::Datagram> received;
    while (auto datagram = device.receive()) {
        received.push_back(*datagram);
        if (datagram->text() == "end")
            break;
    }
    // Exactly the two probes and the marker: a probe sent twice, or by two routes, would make
    // more.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].text(), "Searching olts\n");
    EXPECT_EQ(received[1].text(), "Searching osls\n");
    for (std::size_t i = 0; i < 2; ++i) {
        // Each probe is its 14 characters plus the newline, 15 bytes, with no terminating zero
        // sent.
        EXPECT_EQ(received[i].data.size(), 15u);
        // The probes leave from the endpoint's own bound port, not an ephemeral one.
        EXPECT_EQ(received[i].sender, "192.0.2.1:2198");
        EXPECT_EQ(received[i].destination, "255.255.255.255");
    }

    // The endpoint hears its own broadcasts, and the reply handler makes nothing of them.
    ASSERT_TRUE(harness.waitForEvents(3));
    // All three broadcasts, probes and marker, come back to the endpoint as reads from its own
    // address and port.
    for (const EndpointEvent& event : harness.events()) {
        ASSERT_EQ(event.kind, Kind::Read);
        EXPECT_EQ(event.peerIP, u"192.0.2.1");
        EXPECT_EQ(event.peerPort, discoveryPort);
    }
    EXPECT_EQ(harness.events()[0].data, bytes("Searching olts\n"));
    EXPECT_EQ(harness.events()[1].data, bytes("Searching osls\n"));
    // handleReply recognizes its own probes and yields ReplyIgnored, neither an entry nor a
    // rejection.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(std::holds_alternative<ReplyIgnored>(
            handleReply(harness.events()[i].data, harness.events()[i].peerIP)));
}

TEST_F(EndpointTest, BroadcastSendsSevenBitAsciiWithQuestionMarksAboveU007F) {
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    harness.endpoint().Broadcast(u"a\u00e9b\u20ac\U0001F600c", discoveryPort);
    std::optional<TestSocket::Datagram> last;
    // The first two datagrams are the search's probes; the third is the text.
    for (int i = 0; i < 3; ++i)
        last = device.receive();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->text(), "a?b??c");
}

// An IPv4 sender is delivery_test.cpp's; here, where a device can have an IPv6 address of its
// own, the sender of a reply over IPv6.
TEST_F(EndpointTest, AReplyOverIPv6ComesWithItsSenderInTheIPv6Form) {
    EndpointHarness harness;
    harness.endpoint().SetActive(true);
    // Two bindings, so an IPv6 socket exists for the device to reach.
    ASSERT_EQ(harness.endpoint().Bindings().size(), 2u);
    TestSocket device = TestSocket::inDeviceNamespace("2001:db8::2", 40000);
    device.sendTo(hostIPv6, discoveryPort, "Here I am\nSL 1.4");
    ASSERT_TRUE(harness.waitForEvents(1));
    const EndpointEvent& event = harness.events().back();
    ASSERT_EQ(event.kind, Kind::Read);
    EXPECT_EQ(event.thread, std::this_thread::get_id());
    // The sender is given uppercase and uncompressed, one group per field: 2001:db8::2 becomes
    // 2001:DB8:0:0:0:0:0:2.
    EXPECT_EQ(event.peerIP, u"2001:DB8:0:0:0:0:0:2");
    EXPECT_EQ(event.peerPort, 40000);
    EXPECT_EQ(event.ipVersion, TIdIPVersion::Id_IPv6);
    // The entry's label carries that same form of the address.
    EXPECT_EQ(std::get<DeviceEntry>(handleReply(event.data, event.peerIP)),
              (DeviceEntry{u"2001:DB8:0:0:0:0:0:2 [Orvel-Speakline 1.4]", DeviceKind::VoiceControl,
                           u"1.4"}));
}

// The handler as the window has it: a rejection is thrown, to reach the error event.
TEST_F(EndpointTest, AFailingHandlerGoesToTheErrorEventAndTheNextReplyStillWorks) {
    EndpointHarness harness;
    std::vector<DeviceEntry> entries;
    // Replaces the harness's read handler; a rejection becomes a thrown RejectedReply.
    harness.onRead = [&](std::span<const std::uint8_t> data, TIdSocketHandle& binding) {
        const ReplyResult result = handleReply(data, binding.PeerIP);
        if (const auto* rejection = std::get_if<ReplyRejection>(&result))
            throw RejectedReply(rejection->reason);
        if (const auto* entry = std::get_if<DeviceEntry>(&result))
            entries.push_back(*entry);
    };
    harness.endpoint().SetActive(true);
    TestSocket device = TestSocket::inDeviceNamespace("192.0.2.5", discoveryPort);
    // abc is not an integer, so the first reply is rejected; 7 in the second parses, giving a KNX
    // server entry.
    device.sendTo(hostIPv4, discoveryPort, "Here I am # abc-1.0\nKNX x");
    device.sendTo(hostIPv4, discoveryPort, "Here I am # 7-1.0\nKNX 2.1 beta");
    ASSERT_TRUE(harness.waitForEvents(2));
    // The error event comes first and on the UI thread, and the next datagram still arrives as a
    // read.
    ASSERT_EQ(harness.events()[0].kind, Kind::Error);
    EXPECT_EQ(harness.events()[0].exceptionClass, "netlocus::test::RejectedReply");
    EXPECT_EQ(harness.events()[0].message, "the number of the reply is not an integer");
    EXPECT_EQ(harness.events()[0].thread, std::this_thread::get_id());
    EXPECT_EQ(harness.events()[1].kind, Kind::Read);
    EXPECT_THAT(entries, ElementsAre(DeviceEntry{u"192.0.2.5 [KNX Hubline Server 2.1 beta]",
                                                 DeviceKind::KnxServer, u"2.1 beta"}));
}

// Each datagram comes with the interface it arrived on, as the sender check needs it.
TEST_F(EndpointTest, EachDatagramComesWithItsArrivalInterface) {
    ArrivalLog sockets;
    // The harness is built on sockets, whose arrivals() below lists one entry per datagram.
    EndpointHarness harness(sockets);
    harness.endpoint().SetActive(true);
    TestSocket overIPv4 = TestSocket::inDeviceNamespace("192.0.2.8", 40001);
    TestSocket overIPv6 = TestSocket::inDeviceNamespace("2001:db8::8", 40003);
    overIPv4.sendTo(hostIPv4, discoveryPort, "first");
    overIPv6.sendTo(hostIPv6, discoveryPort, "over IPv6");
    overIPv4.sendTo(hostIPv4, discoveryPort, "last");
    ASSERT_TRUE(harness.waitForEvents(3));
    std::vector<std::u16string> senders;
    for (const EndpointEvent& event : harness.events()) {
        EXPECT_EQ(event.kind, Kind::Read);
        senders.push_back(event.peerIP);
    }
    // The IPv6 datagram may come before or after the IPv4 ones; the IPv4 ones keep their order.
    EXPECT_THAT(senders, ::testing::UnorderedElementsAre(u"192.0.2.8", u"2001:DB8:0:0:0:0:0:8",
                                                         u"192.0.2.8"));
    // if_nametoindex returns 0 for an unknown name, so the ASSERT stops the test if nlveth0 is
    // absent; all three datagrams, IPv4 and IPv6, must report its index.
    const unsigned veth = ::if_nametoindex("nlveth0");
    ASSERT_NE(veth, 0u);
    std::vector<unsigned> interfaces;
    for (const ArrivalLog::Arrival& arrival : sockets.arrivals())
        interfaces.push_back(arrival.interfaceIndex);
    EXPECT_THAT(interfaces, ::testing::ElementsAre(veth, veth, veth));
}

TEST_F(EndpointTest, AHeldPortEndsTheSearchQuietlyUntilItIsFree) {
    TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0", discoveryPort);
    EndpointHarness harness;
    {
        // A rival in this process holds the IPv4 discovery port for this scope only.
        const TestSocket rival("0.0.0.0", discoveryPort);
        EXPECT_FALSE(harness.search());
        EXPECT_FALSE(harness.endpoint().Active());
        for (const auto& binding : harness.endpoint().Bindings())
            EXPECT_EQ(binding->Handle, -1);
        // The IPv6 port being free shows the failed open closed what it had bound.
        EXPECT_TRUE(portIsFree(AF_INET6, discoveryPort)) << "the IPv6 socket was left open";
        // A second try fails the same way: nothing of the first attempt is left over.
        EXPECT_FALSE(harness.search());
        rival.sendTo("192.0.2.2", discoveryPort, "marker");
    }
    // The marker is the first thing the device hears: no probe left while the port was held.
    const auto marker = device.receive();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->text(), "marker");

    // With the rival gone the port is free, and the next search succeeds and sends its first
    // probe.
    ASSERT_TRUE(harness.search());
    EXPECT_TRUE(harness.endpoint().Active());
    const auto probe = device.receive();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->text(), "Searching olts\n");
}

TEST_F(EndpointTest, AHeldIPv6PortClosesTheBoundIPv4SocketAgain) {
    EndpointHarness harness;
    {
        const TestSocket rival("::", discoveryPort);
        // The IPv6 bind fails, and SetActive throws where search returns false.
        EXPECT_THROW(harness.endpoint().SetActive(true), EIdCouldNotBindSocket);
        EXPECT_FALSE(harness.endpoint().Active());
        // The IPv4 port is free again, so the IPv4 socket bound before the IPv6 failure was
        // closed.
        EXPECT_TRUE(portIsFree(AF_INET, discoveryPort));
    }
    harness.endpoint().SetActive(true);
    EXPECT_TRUE(harness.endpoint().Active());
    // Once the rival is gone both families hold the port.
    EXPECT_FALSE(portIsFree(AF_INET, discoveryPort));
    EXPECT_FALSE(portIsFree(AF_INET6, discoveryPort));
}

TEST_F(EndpointTest, ASecondOpenAndLaterSearchesMakeNoNewSocketOrThread) {
    const std::size_t threadsBefore = threadCount();
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    const std::size_t threadsOpen = threadCount();
    const std::size_t descriptorsOpen = descriptorCount();
    // Opening adds two threads, and no later open or search adds another.
    EXPECT_EQ(threadsOpen, threadsBefore + 2);
    std::vector<const TIdSocketHandle*> bindings;
    std::vector<int> handles;
    for (const auto& binding : harness.endpoint().Bindings()) {
        bindings.push_back(binding.get());
        handles.push_back(binding->Handle);
    }

    ASSERT_TRUE(harness.search());
    harness.endpoint().SetActive(true);
    ASSERT_TRUE(harness.search());
    EXPECT_EQ(threadCount(), threadsOpen);
    EXPECT_EQ(descriptorCount(), descriptorsOpen);
    ASSERT_EQ(harness.endpoint().Bindings().size(), bindings.size());
    // Same binding objects and same handles: nothing was closed and reopened.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        EXPECT_EQ(harness.endpoint().Bindings()[i].get(), bindings[i]);
        EXPECT_EQ(harness.endpoint().Bindings()[i]->Handle, handles[i]);
    }
    // Three searches, six probes, each heard once by the endpoint itself.
    ASSERT_TRUE(harness.waitForEvents(6));
}

TEST_F(EndpointTest, ClosingWhileADeviceFloodsEndsEveryThreadWithEveryHandOverRun) {
    const std::size_t threadsBefore = threadCount();
    const std::size_t descriptorsBefore = descriptorCount();
    auto harness = std::make_unique<EndpointHarness>();
    harness->endpoint().SetActive(true);

    std::atomic<bool> flooding = true;
    // One device per family, so that both receiving sides are flooded.
    TestSocket device4 = TestSocket::inDeviceNamespace("192.0.2.6", discoveryPort);
    TestSocket device6 = TestSocket::inDeviceNamespace("2001:db8::6", discoveryPort);
    std::thread flood([&] {
        while (flooding.load()) {
            try {
                device4.sendTo(hostIPv4, discoveryPort, "Here I am\nKNX flood");
                device6.sendTo(hostIPv6, discoveryPort, "Here I am\nSL flood");
            } catch (const std::system_error&) {
                // A full queue on the way; the flood goes on.
            }
        }
    });
    // Both threads are busy handing over when the endpoint closes.
    bool heardIPv4 = false, heardIPv6 = false;
    // Runs the loop until at least one event of each IP version has been delivered.
    harness->loop().runUntil([&] {
        for (const EndpointEvent& event : harness->events()) {
            heardIPv4 = heardIPv4 || event.ipVersion == TIdIPVersion::Id_IPv4;
            heardIPv6 = heardIPv6 || event.ipVersion == TIdIPVersion::Id_IPv6;
        }
        return heardIPv4 && heardIPv6;
    });
    EXPECT_TRUE(heardIPv4 && heardIPv6);

    harness->endpoint().SetActive(false);
    EXPECT_FALSE(harness->endpoint().Active());
    // Closing ended both endpoint threads; only the flood remains.
    EXPECT_EQ(threadCount(), threadsBefore + 1); // the flood thread
    const std::size_t handled = harness->events().size();
    // Nothing is left pending: no further event arrives, whatever the loop does.
    harness->loop().runUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(harness->events().size(), handled);

    harness.reset();
    flooding = false;
    flood.join();
    EXPECT_EQ(threadCount(), threadsBefore);
    // Every other descriptor the endpoint opened was closed with it.
    EXPECT_EQ(descriptorCount(), descriptorsBefore + 2); // the two device sockets
}

TEST_F(EndpointTest, ClosedEndpointRefusesToSendAndReopens) {
    EndpointHarness harness;
    // Broadcasting before the endpoint is opened throws EIdSocketError.
    EXPECT_THROW(harness.endpoint().Broadcast(knxServerProbe, discoveryPort), EIdSocketError);
    harness.endpoint().SetActive(true);
    harness.endpoint().SetActive(false);
    EXPECT_FALSE(harness.endpoint().Active());
    // Closing frees both ports.
    EXPECT_TRUE(portIsFree(AF_INET, discoveryPort));
    EXPECT_TRUE(portIsFree(AF_INET6, discoveryPort));
    ASSERT_TRUE(harness.search());
    // The reopened endpoint hears its own two probes.
    EXPECT_TRUE(harness.waitForEvents(2));
}

} // namespace
} // namespace netlocus::test
