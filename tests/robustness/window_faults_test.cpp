// The window under the faults a real network deals it: the discovery port held by another program
// (both families, or IPv6 alone) and freed later, the host's link going away while the window is
// open, a device that vanishes in the middle of a flood, and a flood that would fill the list
// without end. Real sockets between the harness's two namespaces; the window is the program's own,
// on Qt's offscreen platform.
#include "discovery/endpoint/udpserver.h"
#include "tests/support/devicelink.h"
#include "tests/support/dialogdismisser.h"
#include "tests/support/networkguard.h"
#include "tests/support/qtwaits.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testsocket.h"
#include "tests/support/udpstate.h"
#include "tests/support/waits.h"
#include "tests/support/windowcounts.h"
#include "tests/support/windowfixture.h"
#include "tests/ui/jumpingclock.h"
#include "ui/mainunit.h"

#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace netlocus {
namespace {

using test::DeviceLink;

const std::vector<std::string> bothProbes = {"Searching olts\n", "Searching osls\n"};

void clickSearch(TOrvelLumoraNetlocus& window) {
    QTest::mouseClick(window.Button1, Qt::LeftButton);
}

using WindowFaults = test::InsideTestNetwork;

// The port is held before the window opens: the first search fails silently, sends nothing and
// leaves nothing bound; once the holder lets go, the next Search opens the endpoint on both
// families and replies become entries.
// The parameter is the family whose any-address is held: AF_INET holds both (an IPv4 holder
// fails the endpoint's first bind), AF_INET6 the IPv6 port alone.
class PortHeldAtStart : public WindowFaults, public ::testing::WithParamInterface<int> {};

TEST_P(PortHeldAtStart, NextSearchAfterThePortIsFreedWorks) {
    DeviceLink device;
    test::TestSocket holder = test::TestSocket::holding(GetParam());
    const auto window = createForm<TOrvelLumoraNetlocus>(test::jumpingClock());

    EXPECT_FALSE(window->xxterSearcher->Active());
    EXPECT_TRUE(device.probesSoFar().empty()) << "a search on a held port sent probes";
    if (GetParam() == AF_INET6) {
        EXPECT_TRUE(test::portIsFree(AF_INET))
            << "the IPv4 socket stayed bound after the IPv6 bind failed";
    }
    clickSearch(*window);
    EXPECT_FALSE(window->xxterSearcher->Active()) << "a search opened the port while it was held";
    EXPECT_TRUE(device.probesSoFar().empty());

    holder.close();
    clickSearch(*window);
    ASSERT_TRUE(window->xxterSearcher->Active());
    EXPECT_EQ(device.probesSoFar(), bothProbes);
    device.sendReply("192.0.2.3", "Here I am\nKNX 2.1");
    device.sendReply("2001:db8::4", "Here I am\nSL 1.4");
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() == 2; }))
        << test::labelsOf(*window->ListBox1).join('|').toStdString();
    QStringList labels = test::labelsOf(*window->ListBox1);
    labels.sort(); // the two sockets' hand-overs interleave in no fixed order
    EXPECT_EQ(labels, QStringList({"192.0.2.3 [KNX Hubline Server 2.1]",
                                   "2001:DB8:0:0:0:0:0:4 [Orvel-Speakline 1.4]"}));
}

std::string familyName(const ::testing::TestParamInfo<int>& held) {
    return held.param == AF_INET ? "BothFamiliesHeld" : "IPv6Alone";
}

INSTANTIATE_TEST_SUITE_P(Families, PortHeldAtStart, ::testing::Values(AF_INET, AF_INET6),
                         familyName);

// The host loses its link, and with it every route and broadcast-capable interface, while the
// window is open: Search shows no error but a notice in the empty list, and leaves a usable
// window; once the link and route are back, Search works again on the same endpoint.
TEST_F(WindowFaults, LosingTheRouteShowsTheNoticeAndSearchRecovers) {
    DeviceLink device;
    const auto window = createForm<TOrvelLumoraNetlocus>(test::jumpingClock());
    ASSERT_TRUE(window->xxterSearcher->Active());
    EXPECT_EQ(device.probesSoFar(), bothProbes);
    device.sendReply("192.0.2.3", "Here I am\nKNX before");
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() == 1; }));

    test::HostLinkDown linkDown;
    {
        test::DialogDismisser user;
        clickSearch(*window);
        EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].text.toStdString();
    }
    EXPECT_EQ(window->ListBox1->Count(), 0);
    EXPECT_FALSE(window->ListBox1->Notice().isEmpty()) << "the list does not say why it is empty";
    EXPECT_TRUE(window->xxterSearcher->Active()) << "a failed send closed the endpoint";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->Button1->isEnabled());

    linkDown.restore();
    {
        test::DialogDismisser user;
        clickSearch(*window);
        EXPECT_TRUE(user.boxes.empty()) << user.boxes[0].text.toStdString();
    }
    EXPECT_EQ(window->ListBox1->Notice(), QString());
    EXPECT_EQ(device.probesSoFar(), bothProbes);
    device.sendReply("192.0.2.3", "Here I am\nKNX after");
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() == 1; }));
    EXPECT_EQ(test::labelsOf(*window->ListBox1),
              QStringList("192.0.2.3 [KNX Hubline Server after]"));
}

// A simulator process that floods the host with replies, started in the device namespace.
class Flood {
public:
    explicit Flood(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {"ip",
                                         "netns",
                                         "exec",
                                         test::deviceNamespace(),
                                         NETLOCUS_DEVSIM,
                                         "--flood",
                                         "192.0.2.1:" + std::to_string(discoveryPort)};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        // "ip netns exec" enters the namespace and executes the simulator in its own process,
        // so this PID is the simulator's.
        if (posix_spawnp(&m_pid, "ip", nullptr, nullptr, pointers.data(), environ) != 0)
            m_pid = -1;
    }
    ~Flood() { kill(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    bool started() const { return m_pid > 0; }
    // Ends the simulator at once, as a device that loses its power.
    void kill() {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// A device floods the window and vanishes mid-flood, address and all. What it sent before it
// vanished is still listed; the window goes on listing other devices and Search still works.
TEST_F(WindowFaults, DeviceVanishingMidFloodLeavesTheWindowWorking) {
    DeviceLink device;
    const auto window = createForm<TOrvelLumoraNetlocus>(test::jumpingClock());
    ASSERT_TRUE(window->xxterSearcher->Active());
    EXPECT_EQ(device.probesSoFar(), bothProbes);

    Flood flood({"--count", "100000000", "--rate", "20000", "--bind", "192.0.2.9", "--reply-text",
                 "Here I am\\nSL vanishing"});
    ASSERT_TRUE(flood.started());
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() > 200; }))
        << "the flood did not reach the list";
    flood.kill();
    const std::string deviceLink = "ip -n " + test::deviceNamespace() + " addr ";
    test::runCommand(deviceLink + "del 192.0.2.9/24 dev nlveth0");

    // Once the socket has taken in what the device sent before it went, a reply queues behind it.
    ASSERT_TRUE(test::serveEventsUntil([] { return test::queuedBytes() == 0; }));
    device.sendReply("192.0.2.4", "Here I am\nKNX still here");
    const QString stillHere = "192.0.2.4 [KNX Hubline Server still here]";
    ASSERT_TRUE(test::serveEventsUntil([&] {
        return test::labelsOf(*window->ListBox1).endsWith(stillHere);
    })) << window->ListBox1->Count()
        << " entries, the last "
        << test::labelsOf(*window->ListBox1).value(window->ListBox1->Count() - 1).toStdString();
    for (const QString& label :
         test::labelsOf(*window->ListBox1).mid(0, window->ListBox1->Count() - 1))
        ASSERT_EQ(label, "192.0.2.9 [Orvel-Speakline vanishing]");

    clickSearch(*window);
    EXPECT_EQ(window->ListBox1->Count(), 0);
    EXPECT_EQ(device.probesSoFar(), bothProbes);
    device.sendReply("192.0.2.4", "Here I am\nKNX still here");
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() == 1; }));
    test::runCommand(deviceLink + "add 192.0.2.9/24 dev nlveth0");
}

// A flood of accepted replies fills the list up to its bound and no further, so that 8 KB replies
// cannot exhaust the memory; Search empties it and the list takes entries again.
TEST_F(WindowFaults, ListStopsAtItsBoundUntilSearch) {
    const auto window = createForm<TOrvelLumoraNetlocus>(test::jumpingClock());
    TIdSocketHandle binding;
    binding.PeerIP = u"192.0.2.3";
    const auto reply = [&](int number) {
        const std::string text = "Here I am\nKNX " + std::to_string(number);
        window->xxterSearcherUDPRead(
            nullptr, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, binding);
    };
    for (int number = 1; number <= TOrvelLumoraNetlocus::MaximumEntries + 10; ++number)
        reply(number);
    ASSERT_EQ(window->ListBox1->Count(), TOrvelLumoraNetlocus::MaximumEntries);
    EXPECT_EQ(
        window->ListBox1->ItemByIndex(window->ListBox1->Count() - 1)->Text(),
        QString("192.0.2.3 [KNX Hubline Server %1]").arg(TOrvelLumoraNetlocus::MaximumEntries));

    clickSearch(*window);
    EXPECT_EQ(window->ListBox1->Count(), 0);
    reply(0);
    EXPECT_EQ(test::labelsOf(*window->ListBox1), QStringList("192.0.2.3 [KNX Hubline Server 0]"));
}

long residentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6)) * 1024;
    }
    return -1;
}

// The most the list can take, stated in the README: 64 MiB of label text, and for each of the
// 100,000 entries at most 256 bytes besides its text (the entry, its row and the label's
// allocation).
constexpr long listWorstCaseBytes = 64L * 1024 * 1024 + 100'000L * 256;

// A flood of 8 KB replies stops at the byte bound of the label text, long before the entry bound,
// and the resident memory stays under the list's worst case; Search empties the list and it
// takes entries again.
TEST_F(WindowFaults, AFloodOf8KBRepliesStopsAtTheLabelByteBound) {
    DeviceLink device;
    const auto window = createForm<TOrvelLumoraNetlocus>(test::jumpingClock());
    ASSERT_TRUE(window->xxterSearcher->Active());
    const auto counts = test::countWindowEvents(*window);
    const long residentBefore = residentBytes();

    const std::string detail(8170, 'x'); // a datagram of 8,184 bytes
    const QString label = "192.0.2.9 [KNX Hubline Server " + QString::fromStdString(detail) + "]";
    const int fitting =
        static_cast<int>(TOrvelLumoraNetlocus::MaximumLabelBytes / (label.size() * qsizetype{2}));
    ASSERT_LT(fitting, TOrvelLumoraNetlocus::MaximumEntries);
    // The flood goes on, whatever the kernel drops of it, until the list has stopped growing at
    // the bound and a good many more replies have come and gone.
    Flood flood({"--count", "100000000", "--rate", "2000", "--bind", "192.0.2.9", "--reply-text",
                 "Here I am\\nKNX " + detail});
    ASSERT_TRUE(flood.started());
    ASSERT_TRUE(test::serveEventsUntil([&] { return window->ListBox1->Count() >= fitting; }))
        << window->ListBox1->Count() << " entries of the " << fitting << " that fit";
    const std::uint64_t readsAtTheBound = counts->reads;
    ASSERT_TRUE(test::serveEventsUntil([&] { return counts->reads > readsAtTheBound + 1000; }));
    flood.kill();
    // A reply sent now queues behind all that the flood sent: once the window has read it, no
    // flood reply is left on its way, in the socket or in a hand-over.
    device.sendReply("192.0.2.4", "Here I am\nKNX after the flood");
    ASSERT_TRUE(test::serveEventsUntil([&] { return counts->lastSender == u"192.0.2.4"; }));

    EXPECT_EQ(window->ListBox1->Count(), fitting);
    EXPECT_EQ(window->ListBox1->ItemByIndex(fitting - 1)->Text(), label);
    // Under the sanitizers resident memory says little (their allocators keep freed memory).
    if (!test::underSanitizer()) {
        const long grown = residentBytes() - residentBefore;
        EXPECT_LT(grown, listWorstCaseBytes) << "resident memory grew by " << grown << " bytes";
        std::fprintf(stderr, "%d entries of 8 KB replies: resident memory grew by %ld MiB\n",
                     fitting, grown >> 20);
    }

    // Smaller replies do not slip in under the bound until Search empties the list.
    TIdSocketHandle binding;
    binding.PeerIP = u"192.0.2.4";
    const std::string small = "Here I am\nKNX small";
    const auto reply = [&] {
        window->xxterSearcherUDPRead(
            nullptr, {reinterpret_cast<const std::uint8_t*>(small.data()), small.size()}, binding);
    };
    reply();
    EXPECT_EQ(window->ListBox1->Count(), fitting);
    clickSearch(*window);
    EXPECT_EQ(window->ListBox1->Count(), 0);
    reply();
    EXPECT_EQ(test::labelsOf(*window->ListBox1),
              QStringList("192.0.2.4 [KNX Hubline Server small]"));
}

} // namespace
} // namespace netlocus
