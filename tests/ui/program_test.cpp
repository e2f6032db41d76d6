// The program itself, started as a desktop starts it: it ignores its arguments, has sent both
// probes before it serves any event, lists the replies, and ends with status 0 on SIGTERM,
// writing the test counter of appended entries when NETLOCUS_TEST_STATS asks for it.
#include "qtprinters.h"
#include "testnetwork.h"
#include "testsocket.h"
#include "udpstate.h"
#include "waits.h"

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

TEST(ProgramTest, SearchesAtOnceListsRepliesAndEndsWithStatusZeroOnSigterm) {
    std::string why;
    ASSERT_TRUE(insideTestNetwork(why)) << why;
    const TestSocket device = TestSocket::inDeviceNamespace("0.0.0.0");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NETLOCUS_TEST_STATS"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    // Handed to Qt, these would make it fail to start.
    program.start(QStringLiteral(NETLOCUS_PROGRAM),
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return allHandedOver(before + 3); },
                                static_cast<int>(waitCeiling().count())));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(static_cast<int>(waitCeiling().count())));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().contains("netlocus: entries appended 2\n"));
}

} // namespace
} // namespace netlocus::test
