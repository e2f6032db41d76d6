// The program itself, started as a desktop starts it: it ignores its arguments, has sent both
// probes before it serves any event, lists the replies, and ends with status 0 on SIGTERM,
// writing the test counter of appended entries when NETLOCUS_TEST_STATS asks for it.
#include "qtprinters.h"
#include "testnetwork.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace netlocus::test {
namespace {

// A device in the device namespace: a socket on 192.0.2.3, port 2198, that hears the probes.
class Device {
public:
    Device() {
        inNamespace(deviceNamespace(), [this] {
            m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            const int on = 1;
            ::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
            sockaddr_in any{};
            any.sin_family = AF_INET;
            any.sin_port = htons(2198);
            if (::bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
                throw std::system_error(errno, std::generic_category(), "bind the device");
        });
    }
    ~Device() { ::close(m_fd); }

    // The next datagram that reaches the device, or an empty array after five seconds.
    QByteArray receive() {
        pollfd wait{m_fd, POLLIN, 0};
        if (::poll(&wait, 1, 5000) != 1)
            return {};
        char buffer[9000];
        const ssize_t length = ::recv(m_fd, buffer, sizeof buffer, 0);
        return length < 0 ? QByteArray() : QByteArray(buffer, length);
    }

    void replyToHost(const QByteArray& datagram) {
        sockaddr_in host{};
        host.sin_family = AF_INET;
        host.sin_port = htons(2198);
        ::inet_pton(AF_INET, "192.0.2.1", &host.sin_addr);
        ::sendto(m_fd, datagram.data(), static_cast<std::size_t>(datagram.size()), 0,
                 reinterpret_cast<sockaddr*>(&host), sizeof host);
    }

private:
    int m_fd = -1;
};

// UDP datagrams this namespace has taken in, and whether any socket on port 2198 still holds one.
long long datagramsReceived() {
    QFile snmp(QStringLiteral("/proc/net/snmp"));
    if (!snmp.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = snmp.readAll().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].startsWith("Udp:") && lines[i + 1].startsWith("Udp:")) {
            const QList<QByteArray> names = lines[i].simplified().split(' ');
            const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
            const qsizetype column = names.indexOf("InDatagrams");
            return column < 0 ? -1 : values.value(column).toLongLong();
        }
    }
    return -1;
}

bool discoveryQueuesEmpty() {
    for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() > 4 && fields[1].endsWith(":0896") &&
                !fields[4].endsWith(":00000000"))
                return false;
        }
    }
    return true;
}

TEST(ProgramTest, SearchesAtOnceListsRepliesAndEndsWithStatusZeroOnSigterm) {
    std::string why;
    ASSERT_TRUE(insideTestNetwork(why)) << why;
    Device device;

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NETLOCUS_TEST_STATS"), QStringLiteral("1"));
    program.setProcessEnvironment(environment);
    // Handed to Qt, these would make it fail to start.
    program.start(QStringLiteral(NETLOCUS_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("none-such"),
                   QStringLiteral("--no-such-option")});
    ASSERT_TRUE(program.waitForStarted(5000));

    const QByteArray first = device.receive();
    const QByteArray second = device.receive();
    EXPECT_EQ(first, QByteArray("Searching olts\n"));
    EXPECT_EQ(second, QByteArray("Searching osls\n"));

    const long long before = datagramsReceived();
    for (const QByteArray reply : {"Here I am\nKNX 2.1", "Here I am\nSL 1.4", "Nobody here"})
        device.replyToHost(reply);
    // Once the datagrams are in and no socket holds one, each has been handed to the window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return datagramsReceived() >= before + 3 && discoveryQueuesEmpty(); }, 5000));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(program.readAllStandardError().contains("netlocus: entries appended 2\n"));
}

} // namespace
} // namespace netlocus::test
