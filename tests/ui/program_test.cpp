// The program itself, started as a desktop starts it: it ignores its arguments, has sent both
// probes before it serves any event, takes in the replies, and ends with status 0 on SIGTERM.
// netlocus-counted, the same main block and window with the window's events counted, shows that
// the replies became entries and that the window was torn down before the process ended.
#include "tests/support/networkguard.h"
#include "tests/support/qtprinters.h"
#include "tests/support/qtwaits.h"
#include "tests/support/testnetwork.h"
#include "tests/support/testsocket.h"
#include "tests/support/udpstate.h"
#include "tests/support/waits.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>

namespace netlocus::test {
namespace {

// Once the datagrams are in and no socket holds one, each has been handed to the window.
bool allHandedOver(long received) {
    return udpCounter("InDatagrams") >= received && queuedBytes() == 0;
}

struct Program {
    const char* name;
    const char* path;
    bool counted; // writes the window's counts as the window goes
};

class ProgramTest : public InsideTestNetwork, public ::testing::WithParamInterface<Program> {};

TEST_P(ProgramTest, SearchesAtOnceListsRepliesAndEndsWithStatusZeroOnSigterm) {
    const TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0");

    QProcess program;
    // Handed to Qt, these would make it fail to start.
    program.start(QString::fromUtf8(GetParam().path),
                  {QStringLiteral("-platform"), QStringLiteral("none-such"),
                   QStringLiteral("--no-such-option")});
    ASSERT_TRUE(program.waitForStarted(static_cast<int>(waitCeiling().count())));

    const auto first = device.receive();
    const auto second = device.receive();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->text(), "Searching olts\n");
    EXPECT_EQ(second->text(), "Searching osls\n");

    const long before = udpCounter("InDatagrams");
    for (const char* reply : {"Here I am\nKNX 2.1", "Here I am\nSL 1.4", "Nobody here"})
        device.sendTo("192.0.2.1", discoveryPort, reply);
    EXPECT_TRUE(serveEventsUntil([&] { return allHandedOver(before + 3); }));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(static_cast<int>(waitCeiling().count())));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    if (GetParam().counted) {
        EXPECT_TRUE(program.readAllStandardError().contains("netlocus: entries appended 2\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTest,
                         ::testing::Values(Program{"netlocus", NETLOCUS_PROGRAM, false},
                                           Program{"counted", NETLOCUS_COUNTED_PROGRAM, true}),
                         [](const ::testing::TestParamInfo<Program>& program) {
                             return std::string(program.param.name);
                         });

} // namespace
} // namespace netlocus::test
