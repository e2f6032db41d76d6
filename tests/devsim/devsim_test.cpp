// netlocus-devsim as a process in the device namespace, answering and flooding the endpoint in
// the host namespace (this process).
#include "discovery/protocol/reply.h"
#include "tests/devsim/devsimprocess.h"
#include "tests/support/endpointharness.h"
#include "tests/support/networkguard.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testsocket.h"
#include "tests/support/udpstate.h"

#include <algorithm>
#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace netlocus::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;
using Kind = EndpointEvent::Kind;

// The accepted replies among the events, as labels.
std::vector<std::u16string> labels(const EndpointHarness& harness) {
    // Only Read events carry datagrams. Each goes through the program's own reply handling and
    // rejected replies are left out, so the result holds one label per accepted device reply.
    std::vector<std::u16string> found;
    for (const EndpointEvent& event : harness.events()) {
        if (event.kind != Kind::Read)
            continue;
        const ReplyResult result = handleReply(event.data, event.peerIP);
        if (const auto* entry = std::get_if<DeviceEntry>(&result))
            found.push_back(entry->label);
    }
    return found;
}

using DevsimTest = InsideTestLan;

TEST_F(DevsimTest, SimulatedDevicesAnswerTheirProbeFromEachAddressAndReportWhatTheyHear) {
    // Two bound addresses make the one simulator answer each probe from both of them.
    DevsimProcess devices({"--report", "--kind", "voice", "--detail", "1.4", "--bind", "192.0.2.3",
                           "--bind", "192.0.2.4", "--exit-after", "1"});
    // Waiting for this line means both sockets are bound on port 2198 before the harness sends its
    // probes.
    ASSERT_TRUE(devices.waitForLine("listening on 0.0.0.0:2198 [::]:2198")) << devices.errors();
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    ASSERT_TRUE(harness.waitForEvents(4)); // two probes of its own, two replies
    EXPECT_THAT(labels(harness), UnorderedElementsAre(u"192.0.2.3 [Orvel-Speakline 1.4]",
                                                      u"192.0.2.4 [Orvel-Speakline 1.4]"));
    // The harness's own probes and every reply come from port 2198.
    for (const EndpointEvent& event : harness.events())
        EXPECT_EQ(event.peerPort, 2198);
    EXPECT_EQ(devices.wait(), 0) << devices.errors();
    // The report escapes each datagram's bytes, so the newline ending each 15-byte probe appears
    // as \n.
    EXPECT_THAT(devices.lines(),
                Contains("received from=192.0.2.1:2198 to=255.255.255.255 bytes=15 "
                         "text=\"Searching olts\\n\""));
    EXPECT_THAT(devices.lines(),
                Contains("received from=192.0.2.1:2198 to=255.255.255.255 bytes=15 "
                         "text=\"Searching osls\\n\""));
}

TEST_F(DevsimTest, RepliesCanGoElsewhereRepeatedAndRaw) {
    // The reply is given in escapes. --count 3 sends it three times to the --reply-to address
    // instead of the prober. --answer knx limits which probe is answered, so the five events are
    // the two probes and three replies.
    DevsimProcess devices({"--reply-text", "Here I am\\r\\nKNX \\xff\\r\\n", "--bind",
                           "2001:db8::5", "--reply-to", "2001:db8::1", "--count", "3", "--interval",
                           "1", "--answer", "knx", "--exit-after", "1"});
    ASSERT_TRUE(devices.waitForLine("listening on")) << devices.errors();
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    ASSERT_TRUE(harness.waitForEvents(5));
    EXPECT_EQ(devices.wait(), 0) << devices.errors();
    // The IPv6 source appears fully expanded in upper case. The 0xFF byte is not valid text and
    // shows as U+FFFD.
    const std::u16string label = u"2001:DB8:0:0:0:0:0:5 [KNX Hubline Server \uFFFD\r]";
    EXPECT_EQ(labels(harness), std::vector<std::u16string>(3, label));
}

// A stop ends the simulator with 0 at once, whether it waits for probes or only for a reply that
// is due in ten minutes.
TEST_F(DevsimTest, SigintAndSigtermEndItWithZeroWhateverItWaitsFor) {
    // Each stop goes both to a simulator that is only listening and to one holding a reply back
    // for 600000 ms.
    for (const int stop : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(stop);
        DevsimProcess listening({});
        ASSERT_TRUE(listening.waitForLine("listening on")) << listening.errors();
        listening.signal(stop);
        EXPECT_EQ(listening.wait(), 0) << listening.errors();

        DevsimProcess replying({"--report", "--delay", "600000", "--exit-after", "1"});
        ASSERT_TRUE(replying.waitForLine("listening on")) << replying.errors();
        EndpointHarness harness;
        ASSERT_TRUE(harness.search());
        // Waiting for the report of the probe makes the stop land while the delayed reply is still
        // pending.
        ASSERT_TRUE(replying.waitForLine("received from=")) << replying.errors();
        replying.signal(stop);
        EXPECT_EQ(replying.wait(), 0) << replying.errors();
    }
}

TEST_F(DevsimTest, ATakenPortIsReportedAndEndsTheSimulator) {
    DevsimProcess first({});
    ASSERT_TRUE(first.waitForLine("listening on")) << first.errors();
    // The second simulator binds the same port without --share-port, so it must fail at once with
    // status 1.
    DevsimProcess second({});
    EXPECT_EQ(second.wait(), 1);
    EXPECT_THAT(second.errors(), HasSubstr("cannot bind 0.0.0.0:2198: Address already in use"));
}

TEST_F(DevsimTest, SimulatorsThatShareThePortEachAnswerButAPlainHolderStillBlocksThem) {
    // With --share-port both simulators hold port 2198 together, each on its own source address,
    // and both answer. The voice one has no --detail, so its label has no version.
    DevsimProcess knx({"--share-port", "--bind", "192.0.2.3", "--detail", "2.1"});
    DevsimProcess voice({"--share-port", "--bind", "192.0.2.4", "--kind", "voice"});
    ASSERT_TRUE(knx.waitForLine("listening on")) << knx.errors();
    ASSERT_TRUE(voice.waitForLine("listening on")) << voice.errors();
    EndpointHarness harness;
    ASSERT_TRUE(harness.search());
    ASSERT_TRUE(harness.waitForEvents(4));
    EXPECT_THAT(labels(harness), UnorderedElementsAre(u"192.0.2.3 [KNX Hubline Server 2.1]",
                                                      u"192.0.2.4 [Orvel-Speakline]"));

    // This plain socket is bound without sharing and stays open for the rest of the test, so the
    // sharing simulator on 2199 cannot bind.
    const TestSocket plain = TestSocket::inDeviceNamespace("0.0.0.0", 2199);
    DevsimProcess blocked({"--share-port", "--port", "2199"});
    EXPECT_EQ(blocked.wait(), 1);
    EXPECT_THAT(blocked.errors(), HasSubstr("Address already in use"));
}

TEST_F(DevsimTest, AFloodFromSeveralAddressesArrivesWhole) {
    EndpointHarness harness;
    // Activating the endpoint listens without sending probes, so every event comes from the flood.
    harness.endpoint().SetActive(true);
    DevsimProcess flood({"--flood", "192.0.2.1", "--count", "2000", "--bind", "192.0.2.3", "--bind",
                         "192.0.2.4", "--detail", "flood"});
    // The harness must take in all 2000 datagrams before the simulator is reaped; the "sent" line
    // is checked after it has ended.
    ASSERT_TRUE(harness.waitForEvents(2000));
    EXPECT_EQ(flood.wait(), 0) << flood.errors();
    ASSERT_TRUE(flood.waitForLine("sent 2000 datagrams"));
    std::set<std::u16string> senders;
    for (const EndpointEvent& event : harness.events())
        senders.insert(event.peerIP);
    EXPECT_EQ(senders, (std::set<std::u16string>{u"192.0.2.3", u"192.0.2.4"}));
    // Every flood datagram is a valid reply, so each of the 2000 yields a label.
    EXPECT_EQ(labels(harness).size(), 2000u);
}

// Whatever arrives, each datagram gives exactly one event: a read of at most 8192 bytes whose
// handling yields one entry or nothing, or an error. Datagrams the kernel dropped for want of
// buffer space are counted by the namespace.
TEST_F(DevsimTest, RandomDatagramsOfEverySizeEachGiveOneEventOrADroppedCount) {
    // One IPv4 target on the default port, and one IPv6 target written with brackets and a port.
    for (const char* family : {"192.0.2.1", "[2001:db8::1]:2198"}) {
        SCOPED_TRACE(family);
        EndpointHarness harness;
        std::size_t rejected = 0;
        // Runs for each read. A rejected reply is counted and thrown, so the endpoint reports it
        // as an error event naming RejectedReply.
        harness.onRead = [&](std::span<const std::uint8_t> data, TIdSocketHandle& binding) {
            ASSERT_LE(data.size(), 8192u);
            const ReplyResult result = handleReply(data, binding.PeerIP);
            if (const auto* rejection = std::get_if<ReplyRejection>(&result)) {
                ++rejected;
                throw RejectedReply(rejection->reason);
            }
        };
        harness.endpoint().SetActive(true);
        // The namespace's count of receive-buffer drops is cumulative, so drops are measured
        // against its value before the flood.
        const long droppedBefore = receiveBufferErrors();
        constexpr std::size_t count = 400;
        DevsimProcess flood({"--flood", family, "--count", std::to_string(count), "--random",
                             "--rate", "4000", "--seed", "11"});
        EXPECT_EQ(flood.wait(), 0) << flood.errors();
        // Events plus drops reach 400 only once every datagram is accounted for. The equality
        // check afterwards also fails if any datagram gave two events.
        harness.loop().runUntil([&] {
            return harness.events().size() +
                       static_cast<std::size_t>(receiveBufferErrors() - droppedBefore) >=
                   count;
        });
        EXPECT_EQ(harness.events().size() +
                      static_cast<std::size_t>(receiveBufferErrors() - droppedBefore),
                  count);
        std::size_t errors = 0;
        for (const EndpointEvent& event : harness.events())
            errors += event.kind == Kind::Error ? 1u : 0u;
        // Errors beyond the rejections come from datagrams too large for the 8192-byte read, which
        // the random sizes are expected to include.
        EXPECT_GT(errors, rejected) << "no datagram larger than 8192 bytes was reported";
        // Each error event names its cause: a rejection, or a datagram that did not fit.
        const auto errorsOf = [&](const std::string& exceptionClass) {
            return static_cast<std::size_t>(std::count_if(
                harness.events().begin(), harness.events().end(), [&](const EndpointEvent& event) {
                    return event.kind == Kind::Error && event.exceptionClass == exceptionClass;
                }));
        };
        // Matching by class name splits the errors: thrown rejections on one side, socket errors
        // for oversized datagrams on the other.
        EXPECT_EQ(errorsOf("netlocus::test::RejectedReply"), rejected);
        EXPECT_EQ(errorsOf("netlocus::EIdSocketError"), errors - rejected);
    }
}

} // namespace
} // namespace netlocus::test
